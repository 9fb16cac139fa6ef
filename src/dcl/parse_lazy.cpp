// Default level: before taking a match, look one position ahead and emit a
// literal instead when the literal plus the match found there costs fewer
// bits per byte covered.
#include "dcl/cost.h"
#include "dcl/encoder.h"
#include "dcl/tokens.h"

namespace dcl_enc {

namespace {

unsigned literal_bits(const encoder &e, const uint8_t *p, size_t n) {
    if (e.coding != DCL_CODING_ASCII) return static_cast<unsigned>(n) * BINARY_LITERAL_COST;
    unsigned bits = 0;
    for (size_t j = 0; j < n; ++j) bits += ASCII_LITERAL_COST[p[j]];
    return bits;
}

bool saves_bits(const encoder &e, const uint8_t *p, const match &m) {
    return match_cost(m.len, m.dist, e.k) < literal_bits(e, p, m.len);
}

// Whether a literal at p and then m1 beat m0 at p, per byte covered.
bool defer(const encoder &e, const uint8_t *p, const match &m0, const match &m1) {
    if (m1.len == 0) return false;
    const unsigned now = match_cost(m0.len, m0.dist, e.k);
    const unsigned later = literal_bits(e, p, 1) + match_cost(m1.len, m1.dist, e.k);
    return later * m0.len < now * (m1.len + 1);
}

} // namespace

void parse_lazy(encoder &e, size_t limit) {
    input_window &w = e.win;
    const uint8_t *buf = w.buf;
    while (w.cur < limit) {
        const size_t i = w.cur;
        match m0;
        if (e.have_pending) {
            m0 = e.pending; // searched and inserted already
            e.have_pending = false;
        } else {
            m0 = mf_longest_runs(e.mf, e.runs, buf, i, w.end, e.dict, e.search);
        }
        if (m0.len == 0 || !saves_bits(e, buf + i, m0)) {
            put_literal(e, buf[i]);
            w.cur += 1;
            continue;
        }
        size_t inserted = i + 1;
        if (m0.len < e.search.nice && i + 2 < w.end) {
            const match m1 = mf_longest_runs(e.mf, e.runs, buf, i + 1, w.end, e.dict, e.search);
            inserted = i + 2;
            if (defer(e, buf + i, m0, m1)) {
                put_literal(e, buf[i]);
                w.cur += 1;
                e.pending = m1;
                e.have_pending = true;
                continue;
            }
        }
        put_match(e, m0.len, m0.dist);
        mf_skip_runs(e.mf, e.runs, buf, inserted, i + m0.len - inserted, w.end);
        w.cur += m0.len;
    }
}

} // namespace dcl_enc
