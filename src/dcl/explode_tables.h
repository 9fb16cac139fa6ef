// The decoder's lookup tables, built at compile time from the codes of the
// format.
#pragma once
#include <cstdint>

#include "dcl/format.h"

namespace dcl_tables {

// Token tables are looked up by the next 12 bits, flag first. An entry:
//   bits 0-7   bits the entry accounts for (the decoder subtracts whole
//              entries from a bit count of which only the low byte counts)
//   TOKEN_MATCH: a match or the end-of-data code; else a literal entry:
//     bits 8-9   how many literals it holds, 1 or 2 (TOKEN_PAIR, ASCII)
//     TOKEN_LONG an ASCII literal code longer than 11 bits; see long_literals
//     bits 11-14 bits of the first literal alone
//     bits 16-23 the first literal, bits 24-31 the second
//   a match entry:
//     TOKEN_LEN2 a length-2 match whose distance code is in the entry too:
//                bits 16-31 the distance less its two low bits, which follow
//     TOKEN_EXTRA flag, code and extra bits do not fit in 12 bits; the entry
//                accounts for flag and code, bits 10-13 hold the count of
//                extra bits read after it, bits 16-31 the length base
//     else       bits 16-31 the length (extra bits included)
// Nothing of a match entry lies above its 16-bit value, so one shift takes it.
inline constexpr unsigned TOKEN_BITS = 12;
inline constexpr uint32_t TOKEN_LEN2 = 1u << 8;
inline constexpr uint32_t TOKEN_EXTRA = 1u << 9;
inline constexpr uint32_t TOKEN_PAIR = 2u << 8;
inline constexpr uint32_t TOKEN_LONG = 1u << 10;
inline constexpr uint32_t TOKEN_MATCH = 1u << 15;
inline constexpr unsigned EXTRA_SHIFT = 10;
inline constexpr unsigned FIRST_SHIFT = 11;
static_assert(DCL_END_VALUE < (1u << 16));

struct token_table {
    uint32_t e[1u << TOKEN_BITS];
};
struct long_literal_table {
    uint32_t e[512];
};
// Looked up by the next 8 bits: bits 0-7 the code length, bits 16-31 the
// high part shifted by the low bits, plus one.
struct distance_table {
    uint32_t e[256];
};

// A literal entry of one byte taking n bits.
constexpr uint32_t literal_entry(unsigned byte, unsigned n) {
    return (uint32_t(byte) << 16) | (uint32_t(n) << FIRST_SHIFT) | (1u << 8) | n;
}

// The table builders visit only the slots that start with a given code: the
// bits above it run through every value.
constexpr void fill_matches(token_table &t) {
    for (unsigned l = 0; l < DCL_LENGTH_CODES.size(); l++) {
        const dcl_code c = DCL_LENGTH_CODES[l];
        const unsigned base = DCL_LENGTH_BASE[l], extra = DCL_LENGTH_EXTRA[l];
        const unsigned head = 1u + c.len;
        for (unsigned j = 0; j < (1u << (TOKEN_BITS - head)); j++) {
            const unsigned i = 1u | (unsigned(c.field) << 1) | (j << head);
            if (base == DCL_MIN_MATCH) {
                // The distance code follows in the rest of the index.
                const unsigned rest = j & 255;
                for (unsigned h = 0; h < 64; h++) {
                    const dcl_code d = DCL_DISTANCE_CODES[h];
                    if ((rest & ((1u << d.len) - 1)) != d.field) continue;
                    t.e[i] = TOKEN_MATCH | TOKEN_LEN2 | ((uint32_t(h << DCL_LEN2_LOW_BITS) + 1) << 16) |
                             (head + d.len);
                }
            } else if (head + extra <= TOKEN_BITS) {
                const unsigned len = base + (j & ((1u << extra) - 1));
                t.e[i] = TOKEN_MATCH | (uint32_t(len) << 16) | (head + extra);
            } else {
                t.e[i] = TOKEN_MATCH | TOKEN_EXTRA | (uint32_t(base) << 16) |
                         (uint32_t(extra) << EXTRA_SHIFT) | head;
            }
        }
    }
}

constexpr token_table make_binary_tokens() {
    token_table t{};
    for (unsigned i = 0; i < (1u << TOKEN_BITS); i += 2) t.e[i] = literal_entry((i >> 1) & 0xFF, 9);
    fill_matches(t);
    return t;
}

// How many binary literals start the next 10 bits (a literal flag, its byte
// and the next flag), at most 2: bits 0-7 the bits they take, bits 8-15 how
// many.
inline constexpr unsigned BINARY_LITERALS_BITS = 10;
inline constexpr uint32_t BINARY_LITERALS_MASK = (1u << BINARY_LITERALS_BITS) - 1;
struct binary_literal_table {
    uint16_t e[1u << BINARY_LITERALS_BITS];
};

constexpr binary_literal_table make_binary_literals() {
    binary_literal_table t{};
    for (unsigned i = 0; i < (1u << BINARY_LITERALS_BITS); i++) {
        const unsigned n = (i & 1) ? 0 : (i & (1u << 9)) ? 1 : 2;
        t.e[i] = uint16_t((n << 8) | (9 * n));
    }
    return t;
}

// In the ASCII coding a literal entry holds two literals when both fit in the
// index bits.
constexpr token_table make_ascii_tokens() {
    token_table t{};
    for (unsigned i = 0; i < (1u << TOKEN_BITS); i += 2) t.e[i] = TOKEN_LONG;
    for (unsigned b = 0; b < 256; b++) {
        const dcl_code c = DCL_LITERAL_CODES[b];
        const unsigned head = 1u + c.len;
        if (head > TOKEN_BITS) continue;
        for (unsigned j = 0; j < (1u << (TOKEN_BITS - head)); j++) {
            t.e[(unsigned(c.field) << 1) | (j << head)] = literal_entry(b, head);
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
        t.e[i] = (first & 0x00FFFF00u & ~(3u << 8)) | TOKEN_PAIR | ((second & 0xFF0000u) << 8) |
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
            t.e[rest | (j << rest_len)] = literal_entry(b, 1u + c.len);
        }
    }
    return t;
}

// For matches longer than 2, whose distances have low_bits low bits.
constexpr distance_table make_distances(unsigned low_bits) {
    distance_table t{};
    for (unsigned h = 0; h < 64; h++) {
        const dcl_code c = DCL_DISTANCE_CODES[h];
        for (unsigned j = 0; j < (1u << (8 - c.len)); j++) {
            t.e[c.field | (j << c.len)] = ((uint32_t(h << low_bits) + 1) << 16) | c.len;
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
// A length-2 code and any distance code fit in the index together.
static_assert(1 + DCL_LENGTH_CODE_LEN[0] + 8 <= TOKEN_BITS && DCL_LENGTH_BASE[0] == DCL_MIN_MATCH);

inline constexpr token_table binary_tokens = make_binary_tokens();
inline constexpr token_table ascii_tokens = make_ascii_tokens();
inline constexpr long_literal_table long_literals = make_long_literals();
inline constexpr binary_literal_table binary_literals = make_binary_literals();
template <unsigned K>
inline constexpr distance_table distances = make_distances(K);

// The codes are complete: every table slot is filled.
constexpr bool all_filled() {
    for (unsigned i = 0; i < (1u << TOKEN_BITS); i++) {
        if (binary_tokens.e[i] == 0 || ascii_tokens.e[i] == 0) return false;
    }
    for (unsigned i = 0; i < 512; i++) {
        if (long_literals.e[i] == 0) return false;
    }
    for (unsigned i = 0; i < 256; i++) {
        if (distances<DCL_DICT_BYTE_MIN>.e[i] == 0 || distances<DCL_DICT_BYTE_MAX>.e[i] == 0) return false;
    }
    return true;
}
static_assert(all_filled());

}  // namespace dcl_tables
