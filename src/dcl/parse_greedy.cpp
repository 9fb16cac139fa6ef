// Fast level: take the longest match at each position when it saves bits.
#include "dcl/cost.h"
#include "dcl/encoder.h"
#include "dcl/tokens.h"

namespace dcl_enc {

namespace {

bool saves_bits(const encoder &e, const uint8_t *p, const match &m) {
    if (e.coding != DCL_CODING_ASCII) return true; // 9 bits a literal: any match is cheaper
    unsigned lits = 0;
    for (unsigned j = 0; j < m.len; ++j) lits += ASCII_LITERAL_COST[p[j]];
    return match_cost(m.len, m.dist, e.k) < lits;
}

} // namespace

void parse_greedy(encoder &e, size_t limit) {
    input_window &w = e.win;
    const uint8_t *buf = w.buf;
    while (w.cur < limit) {
        const size_t i = w.cur;
        const match m = mf_longest(e.mf, buf, i, w.end, e.dict, e.search);
        mf_insert(e.mf, buf, i, w.end);
        if (m.len != 0 && saves_bits(e, buf + i, m)) {
            put_match(e, m.len, m.dist);
            mf_skip(e.mf, buf, i + 1, m.len - 1, w.end);
            w.cur += m.len;
        } else {
            put_literal(e, buf[i]);
            w.cur += 1;
        }
    }
}

} // namespace dcl_enc
