// Exact bit costs of tokens, the same figures the token writer produces.
#pragma once
#include <array>
#include <cstdint>

#include "dcl/codes.h"
#include "dcl/format.h"

namespace dcl_enc {

// Flag bit plus the literal's code, per coding.
constexpr std::array<uint8_t, 256> build_ascii_literal_costs() {
    std::array<uint8_t, 256> c{};
    for (unsigned b = 0; b < 256; ++b) c[b] = static_cast<uint8_t>(1 + DCL_LITERAL_CODE_LEN[b]);
    return c;
}
constexpr auto ASCII_LITERAL_COST = build_ascii_literal_costs();
constexpr unsigned BINARY_LITERAL_COST = 9;

inline unsigned literal_cost(dcl_coding coding, uint8_t c) {
    return coding == DCL_CODING_ASCII ? ASCII_LITERAL_COST[c] : BINARY_LITERAL_COST;
}

inline unsigned distance_cost(unsigned len, unsigned dist, unsigned k) {
    const unsigned l = dcl_low_bits(len, k);
    return DCL_DISTANCE_CODES[(dist - 1) >> l].len + l;
}

inline unsigned match_cost(unsigned len, unsigned dist, unsigned k) {
    return LENGTH_TOKENS[len].len + distance_cost(len, dist, k);
}

} // namespace dcl_enc
