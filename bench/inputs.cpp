#include "inputs.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

static void walk(const fs::path &dir, std::vector<std::string> *files) {
    std::vector<fs::path> entries;
    for (const auto &e : fs::directory_iterator(dir)) entries.push_back(e.path());
    std::sort(entries.begin(), entries.end());
    for (const auto &p : entries) {
        std::error_code ec;
        if (fs::is_directory(p, ec))
            walk(p, files);
        else if (fs::is_regular_file(p, ec))
            files->push_back(p.string());
    }
}

bool expand_paths(const std::vector<std::string> &paths, std::vector<std::string> *files) {
    for (const auto &p : paths) {
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            walk(p, files);
        } else if (fs::is_regular_file(p, ec)) {
            files->push_back(p);
        } else {
            fprintf(stderr, "dcl-bench: not a file or directory: %s\n", p.c_str());
            return false;
        }
    }
    return true;
}

std::string class_of(const std::string &path) {
    // a/b/c.bin gives b; a bare c.bin has no parent and gives a dot.
    std::string parent = fs::path(path).parent_path().filename().string();
    return parent.empty() ? "." : parent;
}

bool read_file(const std::string &path, std::vector<uint8_t> *data) {
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return false;
    data->clear();
    uint8_t buf[1 << 16];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) data->insert(data->end(), buf, buf + n);
    // fread returns 0 at the end of the file and on an error alike; only ferror tells them apart.
    // After an error data keeps the bytes read so far.
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

bool write_file(const std::string &path, const uint8_t *data, size_t size) {
    FILE *f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(data, 1, size, f) == size;
    // fclose stands first so that the file is closed even after a short write, and a failed final
    // flush counts as failure.
    ok = fclose(f) == 0 && ok;
    return ok;
}

namespace {

struct lcg {
    uint32_t s;
    uint32_t next(uint32_t n) {
        s = s * 1664525u + 1013904223u;
        // The low bits of such a generator repeat with short periods, so the lowest 8 are dropped.
        // n must not be 0.
        return (s >> 8) % n;
    }
};

// at counts tiles, not bytes; the low byte goes first, so 0x380 is stored as 80 03.
void put_tile(std::vector<uint8_t> *m, size_t at, unsigned tile) {
    (*m)[2 * at] = static_cast<uint8_t>(tile);
    (*m)[2 * at + 1] = static_cast<uint8_t>(tile >> 8);
}

// One layer of w x h tiles.
void draw_layer(std::vector<uint8_t> *m, size_t base, unsigned w, unsigned h, bool objects, lcg *r) {
    const unsigned ground = objects ? 0 : 0x100 + r->next(16);
    for (size_t i = 0; i < size_t(w) * h; ++i) put_tile(m, base + i, ground);
    if (objects) {
        // A few objects, some in rows of the same kind.
        for (unsigned n = r->next(w * h / 200 + 1); n-- > 0;) {
            const unsigned x = r->next(w), y = r->next(h), kind = 0x400 + r->next(40);
            for (unsigned k = 0, len = 1 + r->next(4); k < len && x + k < w; ++k)
                put_tile(m, base + size_t(y) * w + x + k, kind);
        }
        return;
    }
    // Rooms: a wall around a floor, and corridors between them.
    for (unsigned n = 2 + r->next(8); n-- > 0;) {
        // For w = h = 64, rw is 6 to 26 and rh 4 to 24, so w - rw and h - rh stay above 0 and the
        // room fits in the layer.
        const unsigned rw = 6 + r->next(w / 3), rh = 4 + r->next(h / 3);
        const unsigned x0 = r->next(w - rw), y0 = r->next(h - rh);
        const unsigned wall = 0x200 + r->next(8), floor = 0x300 + r->next(8);
        for (unsigned y = y0; y < y0 + rh; ++y)
            for (unsigned x = x0; x < x0 + rw; ++x)
                put_tile(m, base + size_t(y) * w + x,
                         y == y0 || x == x0 || y == y0 + rh - 1 || x == x0 + rw - 1 ? wall : floor);
        // The corridor runs the full width at the room's middle row and skips only this room's
        // columns, so it cuts through earlier rooms.
        const unsigned cy = y0 + rh / 2;
        for (unsigned x = 0; x < w; ++x)
            if (x < x0 || x >= x0 + rw) put_tile(m, base + size_t(cy) * w + x, 0x380);
    }
    // Scattered decoration on the ground.
    for (unsigned n = r->next(w * h / 100 + 1); n-- > 0;)
        put_tile(m, base + size_t(r->next(h)) * w + r->next(w), 0x500 + r->next(12));
}

} // namespace

void generated_runs(std::vector<std::vector<uint8_t>> *maps, std::vector<std::string> *names) {
    static const unsigned widths[] = {64, 128, 256};
    lcg r{12345};
    for (unsigned i = 0; i < 24; ++i) {
        const unsigned w = widths[i % 3], h = 64 + r.next(193), layers = 1 + r.next(3);
        std::vector<uint8_t> m(size_t(2) * w * h * layers);
        for (unsigned l = 0; l < layers; ++l) draw_layer(&m, size_t(l) * w * h, w, h, l > 0, &r);
        maps->push_back(std::move(m));
        char name[32];
        snprintf(name, sizeof name, "runs/map%02u", i);
        names->push_back(name);
    }
}

void generated_shapes(std::vector<std::vector<uint8_t>> *data, std::vector<std::string> *names) {
    constexpr size_t n = size_t(1) << 20;
    lcg r{4242};
    auto add = [&](const char *name, std::vector<uint8_t> d) {
        data->push_back(std::move(d));
        names->push_back(std::string(name) + "/1MiB");
    };
    std::vector<uint8_t> d(n, 0);
    for (size_t i = 999; i < n; i += 1000) d[i] = static_cast<uint8_t>(r.next(256));
    add("sp1000", d); // zeros, one random byte every 1000
    d.assign(n, 0);
    for (size_t i = 0; i < n; ++i)
        if (r.next(300) == 0) d[i] = static_cast<uint8_t>(r.next(256));
    add("sp300", d); // zeros, random bytes at random places, 1 in 300
    for (size_t i = 0; i < n; i += 2) {
        const unsigned tile = r.next(100) == 0 ? r.next(65536) : 0x0203;
        d[i] = static_cast<uint8_t>(tile);
        d[i + 1] = static_cast<uint8_t>(tile >> 8);
    }
    add("tile16", d); // one 16-bit tile, 1 random tile in 100
    d.assign(n, 0);
    for (size_t rec = 0; rec * 600 < n; ++rec) {
        uint8_t *p = d.data() + rec * 600;
        const size_t room = std::min<size_t>(600, n - rec * 600);
        for (unsigned b = 0; b < 4 && b < room; ++b) p[b] = static_cast<uint8_t>(rec >> (8 * b));
        for (unsigned b = 0; b < 8 && 100 + b < room; ++b) p[100 + b] = static_cast<uint8_t>(r.next(256));
    }
    add("rec600", d); // 600-byte records: zero but a 4-byte counter and 8 random bytes
    add("zeros", std::vector<uint8_t>(n, 0));
    std::vector<uint8_t> block(4096);
    for (auto &b : block) b = static_cast<uint8_t>(r.next(256));
    for (size_t i = 0; i < n; ++i) d[i] = block[i % 4096];
    add("block4k", d); // one random 4 KB block repeated
}
