// Code tables of the compressed format and the lookup tables the decoder
// builds from them at compile time.
#pragma once
#include <cstdint>

namespace dcl_tables {

// A prefix code as the value a field read of `len` bits returns for it.
struct Code {
    uint8_t len;
    uint16_t field;
};

// ASCII-mode literal codes, indexed by byte value.
inline constexpr Code literal_codes[256] = {
    {11, 0x490}, {12, 0xFE0}, {12, 0x7E0}, {12, 0xBE0}, {12, 0x3E0}, {12, 0xDE0}, {12, 0x5E0}, {12, 0x9E0},
    {12, 0x1E0}, {8, 0xB8}, {7, 0x62}, {12, 0xEE0}, {12, 0x6E0}, {7, 0x22}, {12, 0xAE0}, {12, 0x2E0},
    {12, 0xCE0}, {12, 0x4E0}, {12, 0x8E0}, {12, 0xE0}, {12, 0xF60}, {12, 0x760}, {12, 0xB60}, {12, 0x360},
    {12, 0xD60}, {12, 0x560}, {13, 0x1240}, {12, 0x960}, {12, 0x160}, {12, 0xE60}, {12, 0x660}, {12, 0xA60},
    {4, 0xF}, {10, 0x250}, {8, 0x38}, {12, 0x260}, {10, 0x50}, {12, 0xC60}, {10, 0x390}, {8, 0xD8},
    {7, 0x42}, {7, 0x2}, {8, 0x58}, {9, 0x1B0}, {7, 0x7C}, {6, 0x29}, {7, 0x3C}, {8, 0x98},
    {7, 0x5C}, {6, 0x9}, {7, 0x1C}, {7, 0x6C}, {7, 0x2C}, {7, 0x4C}, {8, 0x18}, {7, 0xC},
    {7, 0x74}, {8, 0xE8}, {8, 0x68}, {12, 0x460}, {11, 0x90}, {7, 0x34}, {9, 0xB0}, {11, 0x710},
    {12, 0x860}, {6, 0x31}, {7, 0x54}, {6, 0x11}, {6, 0x21}, {5, 0x17}, {7, 0x14}, {8, 0xA8},
    {8, 0x28}, {6, 0x1}, {11, 0x310}, {9, 0x130}, {6, 0x3E}, {7, 0x64}, {6, 0x1E}, {6, 0x2E},
    {7, 0x24}, {11, 0x510}, {6, 0xE}, {6, 0x36}, {6, 0x16}, {7, 0x44}, {9, 0x30}, {8, 0xC8},
    {9, 0x1D0}, {9, 0xD0}, {11, 0x110}, {8, 0x48}, {11, 0x610}, {9, 0x150}, {12, 0x60}, {8, 0x88},
    {12, 0xFA0}, {5, 0x7}, {6, 0x26}, {6, 0x6}, {6, 0x3A}, {5, 0x1B}, {6, 0x1A}, {6, 0x2A},
    {6, 0xA}, {5, 0xB}, {11, 0x210}, {7, 0x4}, {5, 0x13}, {6, 0x32}, {5, 0x3}, {5, 0x1D},
    {6, 0x12}, {10, 0x190}, {5, 0xD}, {5, 0x15}, {5, 0x5}, {5, 0x19}, {8, 0x8}, {7, 0x78},
    {8, 0xF0}, {8, 0x70}, {10, 0x290}, {11, 0x410}, {11, 0x10}, {12, 0x7A0}, {12, 0xBA0}, {12, 0x3A0},
    {13, 0x240}, {13, 0x1C40}, {13, 0xC40}, {13, 0x1440}, {13, 0x440}, {13, 0x1840}, {13, 0x840}, {13, 0x1040},
    {13, 0x40}, {13, 0x1F80}, {13, 0xF80}, {13, 0x1780}, {13, 0x780}, {13, 0x1B80}, {13, 0xB80}, {13, 0x1380},
    {13, 0x380}, {13, 0x1D80}, {13, 0xD80}, {13, 0x1580}, {13, 0x580}, {13, 0x1980}, {13, 0x980}, {13, 0x1180},
    {13, 0x180}, {13, 0x1E80}, {13, 0xE80}, {13, 0x1680}, {13, 0x680}, {13, 0x1A80}, {13, 0xA80}, {13, 0x1280},
    {13, 0x280}, {13, 0x1C80}, {13, 0xC80}, {13, 0x1480}, {13, 0x480}, {13, 0x1880}, {13, 0x880}, {13, 0x1080},
    {13, 0x80}, {13, 0x1F00}, {13, 0xF00}, {13, 0x1700}, {13, 0x700}, {13, 0x1B00}, {13, 0xB00}, {13, 0x1300},
    {12, 0xDA0}, {12, 0x5A0}, {12, 0x9A0}, {12, 0x1A0}, {12, 0xEA0}, {12, 0x6A0}, {12, 0xAA0}, {12, 0x2A0},
    {12, 0xCA0}, {12, 0x4A0}, {12, 0x8A0}, {12, 0xA0}, {12, 0xF20}, {12, 0x720}, {12, 0xB20}, {12, 0x320},
    {12, 0xD20}, {12, 0x520}, {12, 0x920}, {12, 0x120}, {12, 0xE20}, {12, 0x620}, {12, 0xA20}, {12, 0x220},
    {12, 0xC20}, {12, 0x420}, {12, 0x820}, {12, 0x20}, {12, 0xFC0}, {12, 0x7C0}, {12, 0xBC0}, {12, 0x3C0},
    {12, 0xDC0}, {12, 0x5C0}, {12, 0x9C0}, {12, 0x1C0}, {12, 0xEC0}, {12, 0x6C0}, {12, 0xAC0}, {12, 0x2C0},
    {12, 0xCC0}, {12, 0x4C0}, {12, 0x8C0}, {12, 0xC0}, {12, 0xF40}, {12, 0x740}, {12, 0xB40}, {12, 0x340},
    {13, 0x300}, {12, 0xD40}, {13, 0x1D00}, {13, 0xD00}, {13, 0x1500}, {12, 0x540}, {13, 0x500}, {13, 0x1900},
    {13, 0x900}, {12, 0x940}, {13, 0x1100}, {13, 0x100}, {13, 0x1E00}, {13, 0xE00}, {12, 0x140}, {13, 0x1600},
    {13, 0x600}, {13, 0x1A00}, {12, 0xE40}, {12, 0x640}, {12, 0xA40}, {13, 0xA00}, {13, 0x1200}, {13, 0x200},
    {13, 0x1C00}, {13, 0xC00}, {13, 0x1400}, {13, 0x400}, {13, 0x1800}, {13, 0x800}, {13, 0x1000}, {13, 0x0},
};

// Distance codes: the high part of distance - 1.
inline constexpr Code distance_codes[64] = {
    {2, 0x3}, {4, 0xD}, {4, 0x5}, {5, 0x19}, {5, 0x9}, {5, 0x11}, {5, 0x1}, {6, 0x3E},
    {6, 0x1E}, {6, 0x2E}, {6, 0xE}, {6, 0x36}, {6, 0x16}, {6, 0x26}, {6, 0x6}, {6, 0x3A},
    {6, 0x1A}, {6, 0x2A}, {6, 0xA}, {6, 0x32}, {6, 0x12}, {6, 0x22}, {7, 0x42}, {7, 0x2},
    {7, 0x7C}, {7, 0x3C}, {7, 0x5C}, {7, 0x1C}, {7, 0x6C}, {7, 0x2C}, {7, 0x4C}, {7, 0xC},
    {7, 0x74}, {7, 0x34}, {7, 0x54}, {7, 0x14}, {7, 0x64}, {7, 0x24}, {7, 0x44}, {7, 0x4},
    {7, 0x78}, {7, 0x38}, {7, 0x58}, {7, 0x18}, {7, 0x68}, {7, 0x28}, {7, 0x48}, {7, 0x8},
    {8, 0xF0}, {8, 0x70}, {8, 0xB0}, {8, 0x30}, {8, 0xD0}, {8, 0x50}, {8, 0x90}, {8, 0x10},
    {8, 0xE0}, {8, 0x60}, {8, 0xA0}, {8, 0x20}, {8, 0xC0}, {8, 0x40}, {8, 0x80}, {8, 0x0},
};

struct LengthCode {
    uint16_t base;
    uint8_t extra;
    Code code;
};

// Length codes; base 264 with extra value 255 is the end-of-data code.
inline constexpr LengthCode length_codes[16] = {
    {2, 0, {3, 0x5}},    {3, 0, {2, 0x3}},    {4, 0, {3, 0x1}},    {5, 0, {3, 0x6}},
    {6, 0, {4, 0xA}},    {7, 0, {4, 0x2}},    {8, 0, {4, 0xC}},    {9, 0, {5, 0x14}},
    {10, 1, {5, 0x04}},  {12, 2, {5, 0x18}},  {16, 3, {5, 0x08}},  {24, 4, {6, 0x30}},
    {40, 5, {6, 0x10}},  {72, 6, {6, 0x20}},  {136, 7, {7, 0x40}}, {264, 8, {7, 0x00}},
};

inline constexpr unsigned END_OF_DATA = 519;

// Token tables are looked up by the next 12 bits, flag first. An entry:
//   bits 0-7   bits the entry accounts for (the decoder subtracts whole
//              entries from a bit count of which only the low byte counts)
//   bits 8-15  literal: the byte; match with TOKEN_EXTRA: count of extra bits
//   bits 16-25 match: the length, or with TOKEN_EXTRA the length base
//   TOKEN_SHORT: the match has length 2 (two low distance bits)
//   TOKEN_PAIR: two ASCII literals (see make_ascii_tokens)
//   TOKEN_EXTRA: flag, code and extra bits do not fit in 12 bits; the entry
//              accounts for flag and code, the extra bits are read after it
//   TOKEN_LONG: an ASCII literal code longer than 11 bits; see long_literals
//   TOKEN_MATCH: a match or the end-of-data code
inline constexpr unsigned TOKEN_BITS = 12;
inline constexpr uint32_t TOKEN_SHORT = 1u << 28;
inline constexpr uint32_t TOKEN_PAIR = 1u << 28;
inline constexpr uint32_t TOKEN_EXTRA = 1u << 29;
inline constexpr uint32_t TOKEN_LONG = 1u << 30;
inline constexpr uint32_t TOKEN_MATCH = 1u << 31;

struct TokenTable {
    uint32_t e[1u << TOKEN_BITS];
};
struct LongLiteralTable {
    uint32_t e[512];
};
struct DistanceTable {
    uint16_t e[256];  // bits 0-5 code length, bits 8-13 high part
};

// The table builders visit only the slots that start with a given code: the
// bits above it run through every value.
constexpr void fill_matches(TokenTable &t) {
    for (const LengthCode &c : length_codes) {
        const unsigned head = 1u + c.code.len;
        const uint32_t shrt = c.base == 2 ? TOKEN_SHORT : 0;
        for (unsigned j = 0; j < (1u << (TOKEN_BITS - head)); j++) {
            const unsigned i = 1u | (unsigned(c.code.field) << 1) | (j << head);
            if (head + c.extra <= TOKEN_BITS) {
                const unsigned len = c.base + (j & ((1u << c.extra) - 1));
                t.e[i] = TOKEN_MATCH | shrt | (uint32_t(len) << 16) | (head + c.extra);
            } else {
                t.e[i] = TOKEN_MATCH | TOKEN_EXTRA | (uint32_t(c.base) << 16) |
                         (uint32_t(c.extra) << 8) | head;
            }
        }
    }
}

constexpr TokenTable make_binary_tokens() {
    TokenTable t{};
    for (unsigned i = 0; i < (1u << TOKEN_BITS); i += 2) t.e[i] = (((i >> 1) & 0xFF) << 8) | 9;
    fill_matches(t);
    return t;
}

// In ASCII mode a literal entry may hold two literals when both fit in the
// index bits: TOKEN_PAIR, the second byte in bits 16-23, and the bits of the
// first literal alone in bits 24-27.
constexpr TokenTable make_ascii_tokens() {
    TokenTable t{};
    for (unsigned i = 0; i < (1u << TOKEN_BITS); i += 2) t.e[i] = TOKEN_LONG;
    for (unsigned b = 0; b < 256; b++) {
        const Code c = literal_codes[b];
        const unsigned head = 1u + c.len;
        if (head > TOKEN_BITS) continue;
        for (unsigned j = 0; j < (1u << (TOKEN_BITS - head)); j++) {
            t.e[(unsigned(c.field) << 1) | (j << head)] = (b << 8) | head;
        }
    }
    fill_matches(t);
    const TokenTable single = t;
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
constexpr LongLiteralTable make_long_literals() {
    LongLiteralTable t{};
    for (unsigned b = 0; b < 256; b++) {
        const Code c = literal_codes[b];
        if (c.len <= 4 || (c.field & 0xF) != 0) continue;
        const unsigned rest = c.field >> 4, rest_len = c.len - 4u;
        for (unsigned j = 0; j < (1u << (9 - rest_len)); j++) {
            t.e[rest | (j << rest_len)] = (b << 8) | (1u + c.len);
        }
    }
    return t;
}

constexpr DistanceTable make_distances() {
    DistanceTable t{};
    for (unsigned h = 0; h < 64; h++) {
        const Code c = distance_codes[h];
        for (unsigned j = 0; j < (1u << (8 - c.len)); j++) {
            t.e[c.field | (j << c.len)] = uint16_t((h << 8) | c.len);
        }
    }
    return t;
}

constexpr bool long_codes_share_prefix() {
    for (const Code &c : literal_codes) {
        if (c.len > 8 && (c.field & 0xF) != 0) return false;
    }
    return true;
}
static_assert(long_codes_share_prefix());

inline constexpr TokenTable binary_tokens = make_binary_tokens();
inline constexpr TokenTable ascii_tokens = make_ascii_tokens();
inline constexpr LongLiteralTable long_literals = make_long_literals();
inline constexpr DistanceTable distances = make_distances();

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
