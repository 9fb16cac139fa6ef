// The decoder's lookup tables, built at compile time from the codes of the
// format.
#pragma once
#include <cstdint>

#include "dcl/format.h"

namespace dcl_tables {

// Token tables are looked up by the next 12 bits, flag first. An entry:
//   bits 0-7   bits the entry accounts for (the decoder subtracts whole
//              entries from a bit count of which only the low byte counts)
//   bits 8-15  literal: the byte; match with TOKEN_EXTRA: count of extra bits
//   bits 16-25 match: the length, or with TOKEN_EXTRA the length base
//   TOKEN_LEN2: the match has length 2 (two low distance bits)
//   TOKEN_PAIR: two ASCII literals (see make_ascii_tokens)
//   TOKEN_EXTRA: flag, code and extra bits do not fit in 12 bits; the entry
//              accounts for flag and code, the extra bits are read after it
//   TOKEN_LONG: an ASCII literal code longer than 11 bits; see long_literals
//   TOKEN_MATCH: a match or the end-of-data code
inline constexpr unsigned TOKEN_BITS = 12;
inline constexpr uint32_t TOKEN_LEN2 = 1u << 28;
inline constexpr uint32_t TOKEN_PAIR = 1u << 28;
inline constexpr uint32_t TOKEN_EXTRA = 1u << 29;
inline constexpr uint32_t TOKEN_LONG = 1u << 30;
inline constexpr uint32_t TOKEN_MATCH = 1u << 31;

struct token_table {
    uint32_t e[1u << TOKEN_BITS];
};
struct long_literal_table {
    uint32_t e[512];
};
struct distance_table {
    uint16_t e[256];  // bits 0-5 code length, bits 8-13 high part
};

// The table builders visit only the slots that start with a given code: the
// bits above it run through every value.
constexpr void fill_matches(token_table &t) {
    for (unsigned l = 0; l < DCL_LENGTH_CODES.size(); l++) {
        const dcl_code c = DCL_LENGTH_CODES[l];
        const unsigned base = DCL_LENGTH_BASE[l], extra = DCL_LENGTH_EXTRA[l];
        const unsigned head = 1u + c.len;
        const uint32_t len2 = base == 2 ? TOKEN_LEN2 : 0;
        for (unsigned j = 0; j < (1u << (TOKEN_BITS - head)); j++) {
            const unsigned i = 1u | (unsigned(c.field) << 1) | (j << head);
            if (head + extra <= TOKEN_BITS) {
                const unsigned len = base + (j & ((1u << extra) - 1));
                t.e[i] = TOKEN_MATCH | len2 | (uint32_t(len) << 16) | (head + extra);
            } else {
                t.e[i] = TOKEN_MATCH | TOKEN_EXTRA | (uint32_t(base) << 16) |
                         (uint32_t(extra) << 8) | head;
            }
        }
    }
}

constexpr token_table make_binary_tokens() {
    token_table t{};
    for (unsigned i = 0; i < (1u << TOKEN_BITS); i += 2) t.e[i] = (((i >> 1) & 0xFF) << 8) | 9;
    fill_matches(t);
    return t;
}

// In the ASCII coding a literal entry may hold two literals when both fit in the
// index bits: TOKEN_PAIR, the second byte in bits 16-23, and the bits of the
// first literal alone in bits 24-27.
constexpr token_table make_ascii_tokens() {
    token_table t{};
    for (unsigned i = 0; i < (1u << TOKEN_BITS); i += 2) t.e[i] = TOKEN_LONG;
    for (unsigned b = 0; b < 256; b++) {
        const dcl_code c = DCL_LITERAL_CODES[b];
        const unsigned head = 1u + c.len;
        if (head > TOKEN_BITS) continue;
        for (unsigned j = 0; j < (1u << (TOKEN_BITS - head)); j++) {
            t.e[(unsigned(c.field) << 1) | (j << head)] = (b << 8) | head;
        }
    }
    fill_matches(t);
    const token_table single = t;
    for (unsigned i = 0; i < (1u << TOKEN_BITS); i += 2) {
        const uint32_t first = single.e[i];
        if (first & TOKEN_LONG) continue;
        const unsigned n = first & 0xFF;
        // The rest of the index, as an index of its own: its missing high
        // bits are 0, so only a code that ends inside it counts.
        const unsigned rest = i >> n;
        const uint32_t second = single.e[rest];
        if ((rest & 1) || (second & TOKEN_LONG) || n + (second & 0xFF) > TOKEN_BITS) continue;
        t.e[i] = TOKEN_PAIR | (n << 24) | ((second & 0xFF00) << 8) | (first & 0xFF00) |
                 (n + (second & 0xFF));
    }
    return t;
}

// Every literal code longer than 8 bits starts with four 0 bits; this table
// is looked up by the 9 bits that follow them (the flag and those four
// skipped), and covers every code under that prefix.
constexpr long_literal_table make_long_literals() {
    long_literal_table t{};
    for (unsigned b = 0; b < 256; b++) {
        const dcl_code c = DCL_LITERAL_CODES[b];
        if (c.len <= 4 || (c.field & 0xF) != 0) continue;
        const unsigned rest = c.field >> 4, rest_len = c.len - 4u;
        for (unsigned j = 0; j < (1u << (9 - rest_len)); j++) {
            t.e[rest | (j << rest_len)] = (b << 8) | (1u + c.len);
        }
    }
    return t;
}

constexpr distance_table make_distances() {
    distance_table t{};
    for (unsigned h = 0; h < 64; h++) {
        const dcl_code c = DCL_DISTANCE_CODES[h];
        for (unsigned j = 0; j < (1u << (8 - c.len)); j++) {
            t.e[c.field | (j << c.len)] = uint16_t((h << 8) | c.len);
        }
    }
    return t;
}

constexpr bool long_codes_share_prefix() {
    for (const dcl_code &c : DCL_LITERAL_CODES) {
        if (c.len > 8 && (c.field & 0xF) != 0) return false;
    }
    return true;
}
static_assert(long_codes_share_prefix());

inline constexpr token_table binary_tokens = make_binary_tokens();
inline constexpr token_table ascii_tokens = make_ascii_tokens();
inline constexpr long_literal_table long_literals = make_long_literals();
inline constexpr distance_table distances = make_distances();

// The codes are complete: every table slot is filled.
constexpr bool all_filled() {
    for (unsigned i = 0; i < (1u << TOKEN_BITS); i++) {
        if (binary_tokens.e[i] == 0 || ascii_tokens.e[i] == 0) return false;
    }
    for (unsigned i = 0; i < 512; i++) {
        if (long_literals.e[i] == 0) return false;
    }
    for (unsigned i = 0; i < 256; i++) {
        if (distances.e[i] == 0) return false;
    }
    return true;
}
static_assert(all_filled());

}  // namespace dcl_tables
