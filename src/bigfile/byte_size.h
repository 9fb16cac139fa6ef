// A size in bytes as the tool's options take it: bytes, or a size in k or M
// (1024-based, either case) that comes to whole bytes ("1.5M", "360k").
#pragma once
#include <cstdint>
#include <string>

// `text` in bytes, within [low, high]; false when it is neither form or out
// of range.
bool parse_byte_size(const std::string &text, uint64_t low, uint64_t high, uint64_t *bytes);
