/*
 * Builds and unpacks a one-file set: a 2-byte little-endian directory count, that many
 * NUL-terminated directory names, then entries up to the end of the file, each a 1-byte directory
 * number, a NUL-terminated name, a 4-byte length and the packed bytes. make_set lays this out in
 * one vector and writes it at the end; write_files reads the whole file back and walks it with a
 * single position. The two must agree on the order and width of every field, since the set holds
 * no offsets or markers to find the next entry by.
 */
#include "big_set.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "inputs.h"
#include "ours.h"
#include "reference.h"
#include "timing.h"

// Appends the low bytes of v, lowest first, whatever the host's byte order: 0x1234 with bytes = 2
// gives 34 12. Higher bytes are dropped, so the width must fit the value.
static void put_le(std::vector<uint8_t> *out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

int make_set(const std::string &set_path, const std::vector<std::string> &files) {
    std::vector<std::string> dirs;
    for (const auto &f : files) dirs.push_back(class_of(f));
    // Sorting brings duplicates together for unique and lets the entry loop below find a class by
    // binary search.
    std::sort(dirs.begin(), dirs.end());
    dirs.erase(std::unique(dirs.begin(), dirs.end()), dirs.end());
    if (dirs.size() > 64) {
        fprintf(stderr, "dcl-bench: more than 64 classes\n");
        return 1;
    }

    std::vector<uint8_t> set;
    put_le(&set, static_cast<uint32_t>(dirs.size()), 2);
    // The + 1 takes in the terminating NUL, by which get_string finds the end of the name.
    for (const auto &d : dirs) set.insert(set.end(), d.c_str(), d.c_str() + d.size() + 1);

    std::vector<uint8_t> data, packed;
    size_t entries = 0;
    for (const auto &f : files) {
        if (!read_file(f, &data)) {
            fprintf(stderr, "dcl-bench: cannot read %s\n", f.c_str());
            return 1;
        }
        // An empty entry's 4-byte stream is too short for the decoder.
        if (data.empty()) continue;
        if (storm_implode(data.data(), data.size(), 0, 4096, &packed) != 0) {
            fprintf(stderr, "dcl-bench: StormLib implode failed on %s\n", f.c_str());
            return 1;
        }
        char name[16];
        // The number counts the entries kept, from 00000001.DAT, so a skipped empty file leaves no
        // gap.
        snprintf(name, sizeof name, "%08zu.DAT", ++entries);
        std::string cls = class_of(f);
        // Directory numbers start at 1: with dirs bin, exe, text, the class exe is found at offset
        // 1 and gets 2. The class is surely present, as dirs was built from the same files, and
        // the limit of 64 keeps the number within its byte.
        size_t index = std::lower_bound(dirs.begin(), dirs.end(), cls) - dirs.begin() + 1;
        set.push_back(static_cast<uint8_t>(index));
        set.insert(set.end(), name, name + strlen(name) + 1);
        put_le(&set, static_cast<uint32_t>(packed.size()), 4);
        set.insert(set.end(), packed.begin(), packed.end());
        printf("%s/%s %s\n", cls.c_str(), name, f.c_str());
    }
    // The set is written only after every entry is packed, so a failure above writes nothing here,
    // though manifest lines may already be out.
    if (!write_file(set_path, set.data(), set.size())) {
        fprintf(stderr, "dcl-bench: cannot write %s\n", set_path.c_str());
        return 1;
    }
    return 0;
}

// The inverse of put_le: 34 12 gives 0x34 | 0x12 << 8 = 0x1234. The cast comes before the shift
// because a byte of 0x80 or more shifted by 24 would not fit an int. The caller makes sure the
// bytes are there.
static uint32_t get_le(const uint8_t *p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
    return v;
}

// A NUL-terminated string at pos; false when the set ends first.
static bool get_string(const std::vector<uint8_t> &set, size_t *pos, std::string *s) {
    const uint8_t *start = set.data() + *pos;
    // The search is bounded by the rest of the set. With *pos at the very end it looks at zero
    // bytes and finds nothing, which counts as cut off.
    const void *nul = memchr(start, 0, set.size() - *pos);
    if (!nul) return false;
    size_t n = static_cast<const uint8_t *>(nul) - start;
    s->assign(reinterpret_cast<const char *>(start), n);
    *pos += n + 1;
    return true;
}

int write_files(const std::string &dir, const std::string &set_path) {
    double t_start = now_seconds();
    std::vector<uint8_t> set;
    if (!read_file(set_path, &set) || set.size() < 2) {
        fprintf(stderr, "dcl-bench: cannot read set %s\n", set_path.c_str());
        return 1;
    }
    double t_read = now_seconds() - t_start;

    size_t pos = 2;
    int16_t count = static_cast<int16_t>(get_le(set.data(), 2));
    std::vector<std::string> dirs;
    for (int i = 0; i < count; ++i) {
        std::string d;
        if (!get_string(set, &pos, &d)) {
            fprintf(stderr, "dcl-bench: directory list cut off\n");
            return 1;
        }
        // With slashes, a name such as A\B becomes nested directories, which create_directories
        // makes together with missing parents.
        std::replace(d.begin(), d.end(), '\\', '/');
        std::error_code ec;
        std::filesystem::create_directories(dir + "/" + d, ec);
        dirs.push_back(d);
    }

    std::vector<uint8_t> out;
    double t_decode = 0, t_write = 0, bytes = 0;
    size_t entries = 0;
    while (pos < set.size()) {
        unsigned index = set[pos++];
        std::string name;
        // get_string moves pos past the name's NUL before the second test counts what is left for
        // the length field. pos never passes set.size(), so the subtraction cannot wrap.
        if (!get_string(set, &pos, &name) || set.size() - pos < 4) {
            fprintf(stderr, "dcl-bench: entry header cut off\n");
            return 1;
        }
        size_t length = get_le(set.data() + pos, 4);
        pos += 4;
        // Comparing length with the rest, rather than adding it to pos, rules out overflow from a
        // huge length.
        if (set.size() - pos < length) {
            fprintf(stderr, "dcl-bench: entry %s cut off\n", name.c_str());
            return 1;
        }
        // Undoes the numbering from 1: 2 picks dirs[1]. A number of 0 or past the list puts the
        // entry directly below dir.
        std::string path = dir + "/" + (index >= 1 && index <= dirs.size() ? dirs[index - 1] + "/" : "") + name;
        out.clear();
        double t0 = now_seconds();
        int rc = ours_explode_grow(set.data() + pos, length, &out);
        double t1 = now_seconds();
        if (rc != 0) {
            fprintf(stderr, "dcl-bench: our decoder failed (%d) on %s\n", rc, path.c_str());
            return 1;
        }
        if (!write_file(path, out.data(), out.size())) {
            fprintf(stderr, "dcl-bench: cannot write %s\n", path.c_str());
            return 1;
        }
        t_decode += t1 - t0;
        t_write += now_seconds() - t1;
        bytes += out.size();
        ++entries;
        pos += length;
    }
    // The total also covers making the directories and parsing the headers, so it exceeds the sum
    // of the three phases.
    printf("write-files: %zu entries, %.1f MB: read %.3f s, decode %.3f s (%.1f MB/s), write "
           "%.3f s, total %.3f s\n",
           entries, bytes / 1e6, t_read, t_decode, bytes / 1e6 / t_decode, t_write,
           now_seconds() - t_start);
    return 0;
}
