// The fixed prefix codes of the stream (literals, lengths, distances) as
// bit patterns ready to be written low bit first, built at compile time from
// the code lengths alone.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace dcl_enc {

struct prefix_code {
    uint16_t bits; // value of an n-bit field that puts the code in the stream
    uint8_t len;
};

constexpr unsigned reverse_bits(unsigned v, unsigned n) {
    unsigned r = 0;
    for (unsigned i = 0; i < n; ++i) r |= ((v >> i) & 1u) << (n - 1 - i);
    return r;
}

// Symbols ordered by (length, symbol): the first gets all ones, each next
// one the previous code minus one, then one 1 bit per step the length grows.
// The code is taken first-bit-first, so the field value is its reversal.
template <size_t N>
constexpr std::array<prefix_code, N> build_codes(const std::array<uint8_t, N> &lens) {
    std::array<prefix_code, N> out{};
    unsigned code = 0, code_len = 0;
    bool first = true;
    for (unsigned len = 1; len <= 16; ++len) {
        for (size_t s = 0; s < N; ++s) {
            if (lens[s] != len) continue;
            if (first) {
                code = (1u << len) - 1;
                first = false;
            } else {
                code -= 1;
                for (; code_len < len; ++code_len) code = (code << 1) | 1u;
            }
            code_len = len;
            out[s] = {static_cast<uint16_t>(reverse_bits(code, len)), static_cast<uint8_t>(len)};
        }
    }
    return out;
}

constexpr unsigned MIN_MATCH = 2;
constexpr unsigned MAX_MATCH = 518;
constexpr unsigned END_VALUE = 519; // length value that ends the data
constexpr unsigned MAX_LEN2_DIST = 256;

// Length codes 0..15: base length and extra bits.
constexpr std::array<uint16_t, 16> LEN_BASE = {2,  3,  4,  5,  6,  7,  8,   9,
                                               10, 12, 16, 24, 40, 72, 136, 264};
constexpr std::array<uint8_t, 16> LEN_EXTRA = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
constexpr std::array<uint8_t, 16> LEN_CODE_LEN = {3, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 7, 7};
constexpr auto LEN_CODES = build_codes<16>(LEN_CODE_LEN);

// Distance codes of the high part 0..63.
constexpr std::array<uint8_t, 64> dist_code_lengths() {
    std::array<uint8_t, 64> l{};
    for (unsigned h = 0; h < 64; ++h)
        l[h] = h == 0 ? 2 : h <= 2 ? 4 : h <= 6 ? 5 : h <= 21 ? 6 : h <= 47 ? 7 : 8;
    return l;
}
constexpr auto DIST_CODES = build_codes<64>(dist_code_lengths());

// Literal codes of the ASCII coding.
constexpr std::array<uint8_t, 256> LIT_CODE_LEN = {
    11, 12, 12, 12, 12, 12, 12, 12, 12, 8,  7,  12, 12, 7,  12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 13, 12, 12, 12, 12, 12,
    4,  10, 8,  12, 10, 12, 10, 8,  7,  7,  8,  9,  7,  6,  7,  8,
    7,  6,  7,  7,  7,  7,  8,  7,  7,  8,  8,  12, 11, 7,  9,  11,
    12, 6,  7,  6,  6,  5,  7,  8,  8,  6,  11, 9,  6,  7,  6,  6,
    7,  11, 6,  6,  6,  7,  9,  8,  9,  9,  11, 8,  11, 9,  12, 8,
    12, 5,  6,  6,  6,  5,  6,  6,  6,  5,  11, 7,  5,  6,  5,  5,
    6,  10, 5,  5,  5,  5,  8,  7,  8,  8,  10, 11, 11, 12, 12, 12,
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12,
    13, 12, 13, 13, 13, 12, 13, 13, 13, 12, 13, 13, 13, 13, 12, 13,
    13, 13, 12, 12, 12, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13, 13,
};
constexpr auto LIT_CODES = build_codes<256>(LIT_CODE_LEN);

// A whole length as written after a match flag: flag bit, length code and
// extra bits, low bit first. Index: length 2..519 (519 is the end code).
struct length_token {
    uint32_t bits;
    uint8_t len;
};
constexpr std::array<length_token, END_VALUE + 1> build_length_tokens() {
    std::array<length_token, END_VALUE + 1> t{};
    for (unsigned l = MIN_MATCH; l <= END_VALUE; ++l) {
        unsigned c = 15;
        while (LEN_BASE[c] > l) --c;
        const prefix_code pc = LEN_CODES[c];
        t[l].bits = 1u | (unsigned(pc.bits) << 1) | ((l - LEN_BASE[c]) << (1 + pc.len));
        t[l].len = static_cast<uint8_t>(1 + pc.len + LEN_EXTRA[c]);
    }
    return t;
}
constexpr auto LENGTH_TOKENS = build_length_tokens();

// Codes checked against values known from real streams.
static_assert(LEN_CODES[0].bits == 0x5 && LEN_CODES[1].bits == 0x3 && LEN_CODES[6].bits == 0xC);
static_assert(LEN_CODES[15].bits == 0 && LEN_CODES[15].len == 7 && LEN_CODES[14].bits == 0x40);
static_assert(DIST_CODES[0].bits == 0x3 && DIST_CODES[1].bits == 0xD && DIST_CODES[21].bits == 0x22);
static_assert(DIST_CODES[22].bits == 0x42 && DIST_CODES[48].bits == 0xF0 && DIST_CODES[63].bits == 0);
static_assert(LIT_CODES[0x00].bits == 0x490 && LIT_CODES[0x20].bits == 0xF && LIT_CODES[0x41].bits == 0x31);
static_assert(LIT_CODES[0x1A].bits == 0x1240 && LIT_CODES[0xE1].bits == 0xD40 && LIT_CODES[0xFF].bits == 0);
static_assert(LENGTH_TOKENS[END_VALUE].bits == 0xFF01 && LENGTH_TOKENS[END_VALUE].len == 16);

} // namespace dcl_enc
