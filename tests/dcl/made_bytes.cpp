/*
 * Fills byte vectors from the raw output of a std::mt19937 seeded by the caller; the standard
 * fixes that sequence, but not what its distribution classes make of it.
 */
#include "made_bytes.h"

#include <random>

Bytes random_bytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto &x : b) x = static_cast<uint8_t>(rng());
    return b;
}

Bytes words(size_t n, uint32_t seed) {
    static const char *vocab[] = {"the ", "encoder ", "stream ", "of ", "a ", "match ", "window ",
                                  "literal ", "distance\n", "length, ", "bits ", "and ", "code. "};
    std::mt19937 rng(seed);
    Bytes b;
    while (b.size() < n) {
        const char *w = vocab[rng() % (sizeof vocab / sizeof *vocab)];
        // Cuts the last word short where needed, so the result has exactly n bytes.
        for (; *w && b.size() < n; ++w) b.push_back(static_cast<uint8_t>(*w));
    }
    return b;
}
