// Writes literals, matches and the end code in the stream's bit layout.
#pragma once
#include <cstdint>

#include "dcl/bit_writer.h"
#include "dcl/codes.h"
#include "dcl/cost.h"

namespace dcl_enc {

inline void emit_literal(bit_writer &bw, dcl_coding coding, uint8_t c) {
    if (coding == DCL_CODING_ASCII)
        bw_put(bw, uint32_t(DCL_LITERAL_CODES[c].field) << 1, DCL_LITERAL_CODES[c].len + 1u);
    else
        bw_put(bw, uint32_t(c) << 1, 9);
}

// len 2..518, dist 1..dictionary size (1..256 for length 2): the callers
// keep to the limits, the codes cannot express anything else. The field
// of a match and its length in bits (at most 30).
inline uint32_t match_field(unsigned len, unsigned dist, unsigned k, unsigned *bits) {
    const unsigned l = dcl_low_bits(len, k);
    const unsigned d = dist - 1;
    const length_token &lt = LENGTH_TOKENS[len];
    const dcl_code &dc = DCL_DISTANCE_CODES[d >> l];
    *bits = lt.len + dc.len + l;
    return lt.field | (uint32_t(dc.field) << lt.len) | ((d & ((1u << l) - 1)) << (lt.len + dc.len));
}

inline void emit_end(bit_writer &bw) {
    bw_put(bw, LENGTH_TOKENS[DCL_END_VALUE].field, LENGTH_TOKENS[DCL_END_VALUE].len);
}

} // namespace dcl_enc
