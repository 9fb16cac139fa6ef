// How much an entry's compression saves, as list shows it: the percentage
// of the decoded size that the compressed size saves,
// 100 x (decoded - compressed) / decoded, rounded to a whole number with
// halves away from zero; negative when the entry is larger than its data.
#pragma once
#include <cstdint>
#include <string>

// "67%", or "-" when there is no decoded byte to compare with.
std::string ratio_shown(uint64_t compressed, uint64_t decoded);

// The percentage alone; decoded must not be 0.
long long ratio_percent(uint64_t compressed, uint64_t decoded);
