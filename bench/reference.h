// The reference coders the benchmark compares against: StormLib's implode
// and explode, and dynamite's explode (binary coding only).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Compresses with StormLib's implode; coding 0 binary, 1 ASCII. Returns
// StormLib's result (0 on success).
int storm_implode(const uint8_t *data, size_t size, int coding, unsigned dict_size,
                  std::vector<uint8_t> *out);

// The decoders write into a caller's buffer of cap bytes; *out_len gets the
// whole decoded length even when it did not fit (then the result is -1).
int storm_explode(const uint8_t *in, size_t n, uint8_t *out, size_t cap, size_t *out_len);
// StormLib's explode appending to a vector, for streams of unknown size.
int storm_explode_grow(const uint8_t *in, size_t n, std::vector<uint8_t> *out);
int dynamite_explode_buffer(const uint8_t *in, size_t n, uint8_t *out, size_t cap,
                            size_t *out_len);
