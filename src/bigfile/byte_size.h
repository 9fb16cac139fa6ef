// Sizes by one rule, in what the options take and in what the tool shows:
// k (KiB) is 1024 bytes, M (MiB) 1024 k, G (GiB) 1024 M. A size typed in
// k counts as it always did, and the progress line shows the same units.
#pragma once
#include <cstdint>
#include <string>

// `text` in bytes, within [low, high]: bytes, or a size in k, M or G
// (either case, "KiB", "MiB" or "GiB" too) that comes to whole bytes
// ("1.5M", "360k", "2GiB"); false when it is neither form or out of range.
bool parse_byte_size(const std::string &text, uint64_t low, uint64_t high, uint64_t *bytes);

// `bytes` for a person: "512 B", "244.1 KiB", "1.4 MiB", "2.05 GiB".
std::string byte_size_text(double bytes);
