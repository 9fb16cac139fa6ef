// Inputs the encoder is run on: edge cases of the format's limits, random
// and structured data, and real files of the machine.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "made_bytes.h"
#include "stream_check.h"

struct Input {
    std::string name;
    Bytes data;
};

// A random block of `period` bytes, repeated: every match lies exactly
// `period` bytes back.
Bytes repeated_block(size_t period, size_t copies, uint32_t seed);
// Bytes where only pairs repeat, `dist` bytes back: a length-2 match at
// that distance is the only saving.
Bytes pairs_at(size_t dist, size_t n, uint32_t seed);

// Shapes where many candidates match equally far: zeros with sparse random
// bytes, a 16-bit tile with noise, records that differ in a counter, short
// runs and pairs of few letters (stretches of either period, starting on
// either byte), n bytes each.
std::vector<Input> periodic_shapes(size_t n, uint32_t seed);

// The whole table (real files are read now; missing ones are left out).
const std::vector<Input> &all_inputs();

// Bytes in memory as the encoder's input, and a vector as its output.
struct memory_source {
    const uint8_t *data;
    size_t left;
};
size_t read_memory_source(void *ctx, uint8_t *buf, size_t n);
bool append_to_bytes(void *ctx, const uint8_t *buf, size_t n);  // ctx: a Bytes

// "fast_1024", "best_4096": a level and a dictionary size, as test names.
std::string level_and_dictionary(int level, unsigned dict);
