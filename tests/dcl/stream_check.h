// Strict reading of an encoder's output: decoded bytes plus the first
// violation of the stream's limits, and the extremes the tokens reached.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "made_bytes.h"

struct StreamReport {
    std::string error; // empty when every token is legal and the end is clean
    bool ended = false;
    Bytes out;
    size_t literals = 0, matches = 0;
    unsigned max_dist = 0, max_len2_dist = 0, max_len = 0;
};

StreamReport check_stream(const Bytes &stream, int coding, unsigned dict_size);

// Bit costs from the same independent tables: flag plus literal code, and
// flag, length code, extra bits, distance code and low bits of a match.
unsigned literal_bits(int coding, uint8_t byte);
unsigned match_bits(unsigned len, unsigned dist, unsigned dict_size);
