// The compressed streams a decoder run works on, each with the plain bytes
// it must decode to.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct bench_stream {
    std::string path;
    std::string cls;
    int coding;             // 0 binary, 1 ASCII: the stream's first byte
    size_t plain;           // index into the plain texts
    std::vector<uint8_t> packed;
};

// Plain files, each compressed with StormLib's implode in both codings
// (dictionary 4096). Empty files are left out: StormLib's explode refuses
// their 4-byte streams. Returns false after a message.
bool load_plain_files(const std::vector<std::string> &files, std::vector<bench_stream> *streams,
                      std::vector<std::vector<uint8_t>> *plains);

// Compressed files; StormLib's explode gives the bytes they must decode to.
bool load_compressed_files(const std::vector<std::string> &files,
                           std::vector<bench_stream> *streams,
                           std::vector<std::vector<uint8_t>> *plains);
