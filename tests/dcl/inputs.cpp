/*
 * Makes the byte strings the encoder tests run on and connects them to the encoder's callbacks.
 * The generators draw from fixed seeds, so a failing case comes out the same on the next run; only
 * the files read from the machine can differ. The table is assembled from them once and then
 * shared read-only. A test wraps an entry in a memory_source, which the encoder drains, and
 * collects the stream in a vector.
 */
#include "inputs.h"

#include <cstring>

#include <random>

#include "oracles.h"

Bytes repeated_block(size_t period, size_t copies, uint32_t seed) {
    const Bytes block = random_bytes(period, seed);
    Bytes b;
    for (size_t c = 0; c < copies; ++c) b.insert(b.end(), block.begin(), block.end());
    return b;
}

Bytes pairs_at(size_t dist, size_t n, uint32_t seed) {
    // Starting at dist keeps the source index from going below zero. At 256, bytes 256 and 257
    // copy 0 and 1, 258 and 259 stay fresh, and 512 and 513 copy the pair already written at 256.
    Bytes b = random_bytes(n, seed);
    // Every 4 bytes, a pair copied from dist back, then two fresh bytes.
    for (size_t i = dist; i + 1 < n; i += 4) {
        b[i] = b[i - dist];
        b[i + 1] = b[i + 1 - dist];
    }
    return b;
}

std::vector<Input> periodic_shapes(size_t n, uint32_t seed) {
    // One generator serves all the shapes in turn, so an added or removed draw changes every
    // random byte after it.
    std::mt19937 rng(seed);
    std::vector<Input> v;
    Bytes d(n, 0);
    for (size_t i = 999; i < n; i += 1000) d[i] = static_cast<uint8_t>(rng());
    v.push_back({"zeros, a random byte every 1000", d});
    d.assign(n, 0);
    for (auto &b : d)
        if (rng() % 300 == 0) b = static_cast<uint8_t>(rng());
    v.push_back({"zeros, random bytes 1 in 300", d});
    // No reset is needed, since an even n has each byte overwritten. The usual tile 0x0203 is
    // stored low byte first, as 03 02.
    for (size_t i = 0; i + 1 < n; i += 2) {
        const unsigned tile = rng() % 100 == 0 ? rng() : 0x0203;
        d[i] = static_cast<uint8_t>(tile);
        d[i + 1] = static_cast<uint8_t>(tile >> 8);
    }
    v.push_back({"a 16-bit tile, 1 random in 100", d});
    d.assign(n, 0);
    // Bytes 0 to 3 hold the record number, low byte first; b from 4 to 11 lands on offsets 100 to
    // 107 with random values. The rest stays zero.
    for (size_t rec = 0; rec * 600 < n; ++rec)
        for (size_t b = 0; b < 12 && rec * 600 + 100 + b < n; ++b)
            d[rec * 600 + (b < 4 ? b : 96 + b)] = static_cast<uint8_t>(b < 4 ? rec >> (8 * b) : rng());
    v.push_back({"600-byte records", d});
    // Runs of 1 to 6 of three letters, and pairs of them repeated 1 to 6
    // times: stretches of period 1 and 2 next to one another.
    d.clear();
    while (d.size() < n) {
        const uint8_t a = static_cast<uint8_t>('a' + rng() % 3), b = static_cast<uint8_t>('a' + rng() % 3);
        for (unsigned k = 1 + rng() % 6; k-- > 0 && d.size() < n;) d.push_back(a);
        // A pair needs two free places; if one is left, the next round's run fills it, so the size
        // ends at exactly n.
        for (unsigned k = rng() % 7; k-- > 0 && d.size() + 1 < n;) {
            d.push_back(a);
            d.push_back(b);
        }
    }
    v.push_back({"short runs and pairs of three letters", d});
    return v;
}

const std::vector<Input> &all_inputs() {
    static const std::vector<Input> inputs = [] {
        std::vector<Input> v;
        v.push_back({"empty", {}});
        v.push_back({"one byte", {'x'}});
        Bytes all(256);
        for (unsigned i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
        v.push_back({"all byte values", all});
        // One literal and one match of the longest length, 518.
        v.push_back({"run of 519", Bytes(519, 'a')});
        v.push_back({"run of 1300", Bytes(1300, 0)});
        // Each distance limit and one byte past it.
        for (size_t d : {256, 257, 1024, 1025, 2048, 2049, 4096, 4097})
            v.push_back({"block repeated at " + std::to_string(d), repeated_block(d, 3, uint32_t(d))});
        v.push_back({"pairs at 256", pairs_at(256, 6000, 1)});
        v.push_back({"pairs at 257", pairs_at(257, 6000, 2)});
        v.push_back({"random", random_bytes(20000, 3)});
        for (Input &in : periodic_shapes(70000, 5)) v.push_back(std::move(in));
        v.push_back({"a random 4 KB block repeated", repeated_block(4096, 17, 6)});
        // Past the window's refills and the 16-bit wrap of pair positions.
        v.push_back({"words", words(300000, 4)});
        Bytes text = read_file("/usr/share/common-licenses/GPL-3");
        if (!text.empty()) v.push_back({"GPL-3 text", text});
        Bytes exe = read_file("/bin/sh", 400000);
        if (!exe.empty()) v.push_back({"/bin/sh", exe});
        return v;
    }();
    return inputs;
}

size_t read_memory_source(void *ctx, uint8_t *buf, size_t n) {
    auto *s = static_cast<memory_source *>(ctx);
    if (n > s->left) n = s->left;
    // An empty vector may give a null data pointer, which memcpy must not receive even for zero
    // bytes.
    if (n != 0) std::memcpy(buf, s->data, n);
    s->data += n;
    s->left -= n;
    return n;
}

bool append_to_bytes(void *ctx, const uint8_t *buf, size_t n) {
    static_cast<Bytes *>(ctx)->insert(static_cast<Bytes *>(ctx)->end(), buf, buf + n);
    return true;
}

// The level indexes the table directly, so it must be 0 to 2. The underscore keeps the result
// valid as a GoogleTest parameter name.
std::string level_and_dictionary(int level, unsigned dict) {
    static const char *levels[] = {"fast", "default", "best"};
    return std::string(levels[level]) + "_" + std::to_string(dict);
}
