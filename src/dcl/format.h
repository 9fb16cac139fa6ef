// The compressed entry format, shared by the decoder and the encoder. There
// is no uncompressed size, checksum or block structure anywhere.
//
//   header:  byte 0  literal coding: 0 binary, 1 ASCII
//            byte 1  dictionary byte k: 4, 5 or 6 (1024, 2048, 4096 bytes)
//   then one bit stream of tokens, bits taken from bit 0 of each byte up;
//   nothing in it is byte-aligned. Each token starts with a flag bit:
//     0  literal: binary coding, the byte as an 8-bit field; ASCII coding,
//        its literal code
//     1  match: a length code and its extra bits (length = base + extra,
//        2 to 518), then a distance code giving the high part H and L low
//        bits, L = 2 for a length-2 match and k for any other:
//        distance = (H << L) + low + 1. Length value 519 (the base-264 code
//        with extra value 255) ends the data, and no distance follows it.
//   The stream ends in the byte that holds the end code's last bit; its
//   higher bits are padding, and the bytes after it are not read.
//
// An n-bit field is read low bit first. A prefix code is given here as the
// value an n-bit field read returns when the stream holds it (n = its length).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "dcl.h"

// Header byte 0: how literals are coded (dcl_coding, in the library's
// header, which gives the coding, the levels and the results to programs
// outside too).

constexpr unsigned DCL_HEADER_SIZE = 2;

// Header byte 1, the dictionary byte: a dictionary of 64 << k bytes. No
// distance reaches further back than the dictionary.
constexpr unsigned DCL_DICT_BYTE_MIN = 4;
constexpr unsigned DCL_DICT_BYTE_MAX = 6;
constexpr unsigned dcl_dict_size(unsigned dict_byte) { return 64u << dict_byte; }
// The dictionary byte of a dictionary size; 0 for a size the format lacks.
constexpr unsigned dcl_dict_byte(unsigned dict_size) {
    for (unsigned k = DCL_DICT_BYTE_MIN; k <= DCL_DICT_BYTE_MAX; ++k)
        if (dcl_dict_size(k) == dict_size) return k;
    return 0;
}
constexpr unsigned DCL_DICT_SIZE_MAX = dcl_dict_size(DCL_DICT_BYTE_MAX);
static_assert(dcl_dict_size(4) == 1024 && dcl_dict_size(5) == 2048 && DCL_DICT_SIZE_MAX == 4096);

constexpr unsigned DCL_MIN_MATCH = 2;
constexpr unsigned DCL_MAX_MATCH = 518;
constexpr unsigned DCL_END_VALUE = 519; // the length value that ends the data

// A length-2 match has 2 low distance bits whatever the dictionary, so it
// reaches 256 bytes back at most.
constexpr unsigned DCL_LEN2_LOW_BITS = 2;
constexpr unsigned DCL_MAX_LEN2_DIST = 256;
constexpr unsigned dcl_low_bits(unsigned len, unsigned dict_byte) {
    return len == 2 ? DCL_LEN2_LOW_BITS : dict_byte;
}

// The shortest stream is 4 bytes: the header and an end code (no data).
// The decoder, as the format's first decoders did, refuses a stream whose
// first read gives fewer than DCL_SHORTEST_READ bytes, so a stream that
// every decoder reads has a byte of padding after such an end code.
constexpr unsigned DCL_SHORTEST_STREAM = 4;
constexpr unsigned DCL_SHORTEST_READ = 5;

// Size of the work area a caller hands to the decoder (a working block).
constexpr unsigned DCL_WORK_AREA_SIZE = 35256;

struct dcl_code {
    uint16_t field;
    uint8_t len;
};

// Every code follows from the code lengths: the symbols sorted by (length,
// symbol), the first gets all ones, each next one the previous code minus
// one and then a 1 bit per step its length grows. The first bit taken is
// the code's top bit, so the field value is the code reversed.
template <size_t N>
constexpr std::array<dcl_code, N> dcl_codes_of(const std::array<uint8_t, N> &lens) {
    std::array<dcl_code, N> out{};
    unsigned code = 0, code_len = 0;
    for (unsigned len = 1; len <= 16; ++len) {
        for (size_t s = 0; s < N; ++s) {
            if (lens[s] != len) continue;
            if (code_len == 0) {
                code = (1u << len) - 1;
            } else {
                code -= 1;
                for (; code_len < len; ++code_len) code = (code << 1) | 1u;
            }
            code_len = len;
            unsigned field = 0;
            for (unsigned i = 0; i < len; ++i) field |= ((code >> i) & 1u) << (len - 1 - i);
            out[s] = {static_cast<uint16_t>(field), static_cast<uint8_t>(len)};
        }
    }
    return out;
}

// Every bit sequence starts with exactly one code (the Kraft sum is 1).
template <size_t N>
constexpr bool dcl_complete(const std::array<uint8_t, N> &lens) {
    uint32_t sum = 0;
    for (uint8_t l : lens) sum += 1u << (16 - l);
    return sum == 1u << 16;
}

// Length codes 0-15: lengths base to base + 2^extra - 1.
constexpr std::array<uint16_t, 16> DCL_LENGTH_BASE = {2,  3,  4,  5,  6,  7,  8,   9,
                                                      10, 12, 16, 24, 40, 72, 136, 264};
constexpr std::array<uint8_t, 16> DCL_LENGTH_EXTRA = {0, 0, 0, 0, 0, 0, 0, 0,
                                                      1, 2, 3, 4, 5, 6, 7, 8};
constexpr std::array<uint8_t, 16> DCL_LENGTH_CODE_LEN = {3, 2, 3, 3, 4, 4, 4, 5,
                                                         5, 5, 5, 6, 6, 6, 7, 7};
constexpr auto DCL_LENGTH_CODES = dcl_codes_of(DCL_LENGTH_CODE_LEN);

// Distance codes of the high part 0-63.
constexpr std::array<uint8_t, 64> DCL_DISTANCE_CODE_LEN = {
    2, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6, 6,
    6, 6, 6, 6, 6, 6, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
    7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7,
    8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8,
};
constexpr auto DCL_DISTANCE_CODES = dcl_codes_of(DCL_DISTANCE_CODE_LEN);

// Literal codes of the ASCII coding, by byte value.
constexpr std::array<uint8_t, 256> DCL_LITERAL_CODE_LEN = {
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
constexpr auto DCL_LITERAL_CODES = dcl_codes_of(DCL_LITERAL_CODE_LEN);

static_assert(dcl_complete(DCL_LENGTH_CODE_LEN) && dcl_complete(DCL_DISTANCE_CODE_LEN) &&
              dcl_complete(DCL_LITERAL_CODE_LEN));
// Codes known from real streams.
static_assert(DCL_LENGTH_CODES[0].field == 0x5 && DCL_LENGTH_CODES[1].field == 0x3 &&
              DCL_LENGTH_CODES[6].field == 0xC && DCL_LENGTH_CODES[14].field == 0x40 &&
              DCL_LENGTH_CODES[15].field == 0);
static_assert(DCL_DISTANCE_CODES[0].field == 0x3 && DCL_DISTANCE_CODES[1].field == 0xD &&
              DCL_DISTANCE_CODES[21].field == 0x22 && DCL_DISTANCE_CODES[22].field == 0x42 &&
              DCL_DISTANCE_CODES[48].field == 0xF0 && DCL_DISTANCE_CODES[63].field == 0);
static_assert(DCL_LITERAL_CODES[0x00].field == 0x490 && DCL_LITERAL_CODES[0x20].field == 0xF &&
              DCL_LITERAL_CODES[0x41].field == 0x31 && DCL_LITERAL_CODES[0x1A].field == 0x1240 &&
              DCL_LITERAL_CODES[0xE1].field == 0xD40 && DCL_LITERAL_CODES[0xFF].field == 0);
static_assert(DCL_LENGTH_BASE[15] + (1u << DCL_LENGTH_EXTRA[15]) - 1 == DCL_END_VALUE);
