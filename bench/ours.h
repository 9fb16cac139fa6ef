// Our decoder behind the same buffer-to-buffer call as the reference
// decoders, so the benchmark treats all of them alike.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes a complete stream into out (capacity cap). *out_len gets the whole
// decoded length even when it did not fit (then the result is -1); otherwise
// the result is the decoder's own code.
int ours_explode(const uint8_t *in, size_t n, uint8_t *out, size_t cap, size_t *out_len);

// The same, appending to a vector whose size is not known in advance.
int ours_explode_grow(const uint8_t *in, size_t n, std::vector<uint8_t> *out);
