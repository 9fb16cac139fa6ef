// Whole lengths as the encoder writes them, built at compile time from the
// format's codes.
#pragma once
#include <array>
#include <cstdint>

#include "dcl/format.h"

namespace dcl_enc {

// Flag bit, length code and extra bits, low bit first, as one field.
// Index: length 2..519 (519 is the end code).
struct length_token {
    uint32_t field;
    uint8_t len;
};
constexpr std::array<length_token, DCL_END_VALUE + 1> build_length_tokens() {
    std::array<length_token, DCL_END_VALUE + 1> t{};
    for (unsigned l = DCL_MIN_MATCH; l <= DCL_END_VALUE; ++l) {
        unsigned c = DCL_LENGTH_BASE.size() - 1;
        while (DCL_LENGTH_BASE[c] > l) --c;
        const dcl_code code = DCL_LENGTH_CODES[c];
        t[l].field = 1u | (unsigned(code.field) << 1) | ((l - DCL_LENGTH_BASE[c]) << (1 + code.len));
        t[l].len = static_cast<uint8_t>(1 + code.len + DCL_LENGTH_EXTRA[c]);
    }
    return t;
}
constexpr auto LENGTH_TOKENS = build_length_tokens();

static_assert(LENGTH_TOKENS[DCL_END_VALUE].field == 0xFF01 && LENGTH_TOKENS[DCL_END_VALUE].len == 16);

} // namespace dcl_enc
