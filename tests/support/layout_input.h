// The input of the layout fuzz target (fuzz/fuzz_layout.cpp): a set of big
// files and how the run is made, all from the bytes themselves.
//   byte 0   bits 0-2: big files written, less one (1 to 8)
//            bit 3:    the count on the command line is one more (one missing)
//            bit 4:    byte 1 names a call for the host layer's switch to fail
//   byte 1   that call (1 to 255; 0 fails none)
//   then     2 bytes, little-endian, for the size of each big file but the
//            last, taken from what follows and cut to what is left
//   then     the set's bytes, the last big file taking the rest
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct layout_input {
    int count = 0;   // the number of big files on the command line
    int fault = 0;   // TORVASK_FAIL_CALL, 0 for none
    std::vector<std::string> big_files;
};

inline layout_input split_layout_input(const uint8_t *data, size_t size) {
    layout_input in;
    size_t at = 0;
    uint8_t flags = size > 0 ? data[at++] : 0;
    uint8_t call = size > 1 ? data[at++] : 0;
    int files = (flags & 7) + 1;
    in.count = files + ((flags & 8) ? 1 : 0);
    in.fault = (flags & 16) ? call : 0;
    std::vector<size_t> sizes;
    for (int i = 0; i + 1 < files; ++i) {
        size_t n = 0;
        if (at + 2 <= size) n = data[at] | (size_t)data[at + 1] << 8;
        at = at + 2 <= size ? at + 2 : size;
        sizes.push_back(n);
    }
    for (size_t n : sizes) {
        n = n < size - at ? n : size - at;
        in.big_files.emplace_back((const char *)data + at, n);
        at += n;
    }
    in.big_files.emplace_back((const char *)data + at, size - at);
    return in;
}

inline std::string make_layout_input(const std::vector<std::string> &big_files, bool one_missing = false,
                                     int fault = 0) {
    std::string s;
    s.push_back((char)((big_files.size() - 1) | (one_missing ? 8 : 0) | (fault ? 16 : 0)));
    s.push_back((char)fault);
    for (size_t i = 0; i + 1 < big_files.size(); ++i) {
        s.push_back((char)(big_files[i].size() & 0xFF));
        s.push_back((char)(big_files[i].size() >> 8));
    }
    for (auto &b : big_files) s += b;
    return s;
}
