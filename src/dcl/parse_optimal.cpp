// Best level: over a block of positions, the cheapest sequence of tokens in
// exact bits (a shortest path where every position is a node, a literal an
// edge of one byte and each candidate match an edge of its length).
#include <algorithm>

#include "dcl/cost.h"
#include "dcl/encoder.h"
#include "dcl/tokens.h"

namespace dcl_enc {

namespace {

constexpr uint32_t UNREACHED = UINT32_MAX;

inline void relax(opt_node &n, uint32_t cost, unsigned len, unsigned dist) {
    if (cost < n.cost) n = {cost, static_cast<uint16_t>(len), static_cast<uint16_t>(dist)};
}

// Emits the cheapest path from the block start to node `to`.
void emit_path(encoder &e, size_t start, size_t to) {
    opt_scratch &o = e.opt;
    size_t count = 0;
    for (size_t j = to; j > 0; j -= o.node[j].len)
        o.path[count++] = o.node[j].len | uint32_t(o.node[j].dist) << 16;
    size_t pos = start;
    while (count > 0) {
        const uint32_t t = o.path[--count];
        const unsigned len = t & 0xFFFF;
        if (len == 1)
            put_literal(e, e.win.buf[pos]);
        else
            put_match(e, len, t >> 16);
        pos += len;
    }
}

} // namespace

void parse_optimal(encoder &e, size_t limit) {
    input_window &w = e.win;
    opt_scratch &o = e.opt;
    const uint8_t *buf = w.buf;
    while (w.cur < limit) {
        const size_t start = w.cur;
        const size_t n = std::min(OPT_BLOCK, limit - start);
        o.node[0] = {0, 0, 0};
        // Nodes are cleared one match length ahead of the position, so a
        // block cut short by a long match costs no more than it covered.
        for (size_t j = 1; j <= DCL_MAX_MATCH; ++j) o.node[j].cost = UNREACHED;
        size_t stop = n;
        match forced{0, 0};
        for (size_t j = 0; j < n; ++j) {
            const size_t i = start + j;
            o.node[j + DCL_MAX_MATCH].cost = UNREACHED;
            const unsigned count = mf_tree(e.mf, buf, i, w.end, e.dict, e.search, o.cand);
            const uint32_t here = o.node[j].cost;
            relax(o.node[j + 1], here + literal_cost(e.coding, buf[i]), 1, 0);
            if (count == 0) continue;
            if (o.cand[count - 1].len >= e.search.nice) {
                // A long match is taken as it is: planning around it gains
                // next to nothing and costs a pass over all its lengths.
                stop = j;
                forced = o.cand[count - 1];
                break;
            }
            unsigned len = 2;
            for (unsigned c = 0; c < count; ++c) {
                const unsigned d = o.cand[c].dist;
                if (len == 2) {
                    if (d <= DCL_MAX_LEN2_DIST)
                        relax(o.node[j + 2], here + match_cost(2, d, e.k), 2, d);
                    len = 3;
                }
                const uint32_t dist_bits = here + distance_cost(3, d, e.k);
                for (; len <= o.cand[c].len; ++len)
                    relax(o.node[j + len], dist_bits + LENGTH_TOKENS[len].len, len, d);
            }
        }
        emit_path(e, start, stop);
        w.cur = start + stop;
        if (forced.len != 0) {
            put_match(e, forced.len, forced.dist);
            for (size_t j = w.cur + 1; j < w.cur + forced.len; ++j)
                mf_tree(e.mf, buf, j, w.end, e.dict, e.search, nullptr);
            w.cur += forced.len;
        }
    }
}

} // namespace dcl_enc
