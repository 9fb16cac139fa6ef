// Data made from a seed for the coder's tests: the same bytes on every run
// and host.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

using Bytes = std::vector<uint8_t>;

Bytes random_bytes(size_t n, uint32_t seed);
// Words from a small vocabulary: text-like, with many matches of all lengths.
Bytes words(size_t n, uint32_t seed);
