#include "bigfile/read/ratio.h"

long long ratio_percent(uint64_t compressed, uint64_t decoded) {
    // In 128 bits, so that 200 times any size of a set stays exact.
    __int128 saved = (__int128)decoded - (__int128)compressed;
    __int128 size = saved < 0 ? -saved : saved;
    __int128 rounded = (200 * size + decoded) / (2 * (__int128)decoded);
    return (long long)(saved < 0 ? -rounded : rounded);
}

std::string ratio_shown(uint64_t compressed, uint64_t decoded) {
    return decoded == 0 ? "-" : std::to_string(ratio_percent(compressed, decoded)) + "%";
}
