// Match finders over the last 4096 input bytes. Chains of 3-byte hashes
// lead to the matches of length 3 and more (fast and default levels), or
// to the nearest of length 3 alone, the longer ones then coming down binary
// trees of 4-byte hashes (best level); a table of the last position of
// every byte pair gives the nearest length-2 match.
#pragma once
#include <algorithm>
#include <cstddef>
#include <bit>
#include <cstdint>
#include <cstring>

#include "dcl/format.h"

namespace dcl_enc {

constexpr unsigned HASH_BITS = 14;
constexpr unsigned HASH_SIZE = 1u << HASH_BITS;
// Twice the largest dictionary: a chain link is still intact when the
// position it belongs to is within reach.
constexpr unsigned PREV_SIZE = 8192;
constexpr unsigned PREV_MASK = PREV_SIZE - 1;
// Positions are stored as 32-bit values offset so that a zeroed table entry
// lies further back than any dictionary reaches.
constexpr uint32_t POS_OFFSET = 1u << 16;

// The trees keep two links per position, as long as a chain link lives.
constexpr unsigned TREE_SIZE = PREV_SIZE;
constexpr unsigned TREE_MASK = TREE_SIZE - 1;

struct match_finder {
    uint32_t base; // stored position of window index 0
    uint32_t head[HASH_SIZE];
    uint32_t prev[PREV_SIZE];
    uint32_t child[2 * TREE_SIZE]; // smaller, greater
    uint16_t last2[65536]; // low 16 bits of the stored position
    uint32_t root[HASH_SIZE]; // trees only, by the first 4 bytes
    // Trees only: the position after one with a match of HINT_MIN or more,
    // the candidate one on from that match and what it is known to match.
    uint32_t hint_pos, hint_cand;
    unsigned hint_len;
};

constexpr unsigned HINT_MIN = 32;

struct match {
    unsigned len; // 0: none
    unsigned dist;
};

// Search limits of one level.
struct search_params {
    unsigned chain; // candidates looked at per position
    unsigned nice;  // a match this long ends the search
    unsigned stretches; // earlier stretches looked at per periodic position
};

inline uint32_t hash3(const uint8_t *p) {
    const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    return (v * 2654435761u) >> (32 - HASH_BITS);
}

inline uint32_t hash4(const uint8_t *p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return (v * 2654435761u) >> (32 - HASH_BITS);
}

// Records window index i (bytes from i to end are valid input). Every
// position is inserted once, in order, after it was searched.
inline void mf_insert(match_finder &mf, const uint8_t *buf, size_t i, size_t end) {
    const uint32_t pos = mf.base + static_cast<uint32_t>(i);
    if (end - i >= 3) {
        const uint32_t h = hash3(buf + i);
        mf.prev[pos & PREV_MASK] = mf.head[h];
        mf.head[h] = pos;
    }
    if (end - i >= 2) mf.last2[buf[i] | unsigned(buf[i + 1]) << 8] = static_cast<uint16_t>(pos);
}

// How many of the first max bytes at a and b agree. It takes the first
// differing byte of two words as the lowest set byte of their difference,
// which it is only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "the match finder compares words from the low end");
inline unsigned match_length(const uint8_t *a, const uint8_t *b, unsigned max) {
    unsigned n = 0;
    while (n + 8 <= max) {
        uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) return n + static_cast<unsigned>(__builtin_ctzll(x ^ y)) / 8;
        n += 8;
    }
    while (n < max && a[n] == b[n]) ++n;
    return n;
}

// match_length from len on, up to max, for a window whose padding holds
// the word read past its end: a word at a time, the first one without a
// loop around it.
inline unsigned extend_match(const uint8_t *a, const uint8_t *b, unsigned len, unsigned max) {
    for (;;) {
        uint64_t x, y;
        std::memcpy(&x, a + len, 8);
        std::memcpy(&y, b + len, 8);
        if (x != y) return std::min(max, len + static_cast<unsigned>(__builtin_ctzll(x ^ y)) / 8);
        len += 8;
        if (len >= max) return max;
    }
}

// The nearest length-2 match at i, if one lies within 256 bytes.
inline unsigned mf_pair_distance(const match_finder &mf, const uint8_t *buf, size_t i) {
    const uint32_t pos = mf.base + static_cast<uint32_t>(i);
    const unsigned d = static_cast<uint16_t>(pos - mf.last2[buf[i] | unsigned(buf[i + 1]) << 8]);
    if (d == 0 || d > DCL_MAX_LEN2_DIST || d > i) return 0;
    // The table keeps 16 bits of the position, so check the bytes.
    return buf[i - d] == buf[i] && buf[i - d + 1] == buf[i + 1] ? d : 0;
}

inline void mf_skip(match_finder &mf, const uint8_t *buf, size_t i, size_t n, size_t end) {
    for (size_t j = i; j < i + n; ++j) mf_insert(mf, buf, j, end);
}

// The longest match at window index i within dict bytes (and within the
// i bytes the window holds before it), nearest among equals.
match mf_longest(const match_finder &mf, const uint8_t *buf, size_t i, size_t end, unsigned dict,
                 const search_params &sp);

// Tree search: every length at which the match at i improves, from the
// nearest distance out (out[n].len increases, and out[n].dist is the
// nearest distance with a match of at least that length); returns the
// count. Inserts i as well; with out == nullptr it only inserts. Every
// position goes through it once, in order. The trees keep the bytes after
// each position in sorted order, the newest position on top, so the walk
// meets the nearest match of every length from 4 on; the chain, the
// nearest of 3 (it passes over at most 64 positions of other bytes).
unsigned mf_tree(match_finder &mf, const uint8_t *buf, size_t i, size_t end, unsigned dict,
                 const search_params &sp, match *out);

// Upper bound of what mf_tree returns.
constexpr unsigned MAX_CANDIDATES = DCL_MAX_MATCH + 1;

} // namespace dcl_enc
