// Best level: the cheapest sequence of tokens for the whole stream in exact
// bits, a shortest path where every position is a node, a literal an edge of
// one byte and each candidate match an edge of its length. The path is
// planned forward; a token is written once every cheapest path to the
// positions planned so far goes through its end, since the cheapest path to
// the end of the stream is one of them followed by more tokens.
#include <algorithm>

#include "dcl/cost.h"
#include "dcl/encoder.h"
#include "dcl/tokens.h"

namespace dcl_enc {

namespace {

constexpr uint32_t UNREACHED = UINT32_MAX;

inline void relax(opt_node &n, uint32_t cost, unsigned len, unsigned dist) {
    // On a tie the later start wins: the cheapest paths then join sooner
    // (over a run of longest matches they keep to one grid of token ends).
    if (cost <= n.cost) n = {cost, static_cast<uint16_t>(len), static_cast<uint16_t>(dist)};
}

// The edges out of node j (window position win.cur + j).
void plan(encoder &e, size_t j) {
    input_window &w = e.win;
    opt_scratch &o = e.opt;
    const uint8_t *buf = w.buf;
    const size_t i = w.cur + j;
    const unsigned count = mf_tree(e.mf, buf, i, w.end, e.dict, e.search, o.cand);
    const uint32_t here = o.node[j].cost;
    relax(o.node[j + 1], here + literal_cost(e.coding, buf[i]), 1, 0);
    unsigned len = 2;
    for (unsigned c = 0; c < count; ++c) {
        const unsigned d = o.cand[c].dist;
        if (len == 2) {
            if (d <= DCL_MAX_LEN2_DIST) relax(o.node[j + 2], here + match_cost(2, d, e.k), 2, d);
            len = 3;
        }
        const uint32_t dist_bits = here + distance_cost(3, d, e.k);
        for (; len <= o.cand[c].len; ++len) relax(o.node[j + len], dist_bits + LENGTH_TOKENS[len].len, len, d);
    }
}

// Writes the cheapest path to node `to` and makes `to` node 0.
void commit(encoder &e, size_t to) {
    opt_scratch &o = e.opt;
    size_t count = 0;
    for (size_t j = to; j > 0; j -= o.node[j].len) o.path[count++] = o.node[j].len | uint32_t(o.node[j].dist) << 16;
    size_t pos = e.win.cur;
    while (count > 0) {
        const uint32_t t = o.path[--count];
        const unsigned len = t & 0xFFFF;
        if (len == 1)
            put_literal(e, e.win.buf[pos]);
        else
            put_match(e, len, t >> 16);
        pos += len;
    }
    const uint32_t base = o.node[to].cost;
    const size_t keep = o.done + DCL_MAX_MATCH + 1 - to;
    std::copy(o.node + to, o.node + to + keep, o.node);
    for (size_t j = 0; j < keep; ++j)
        if (o.node[j].cost != UNREACHED) o.node[j].cost -= base;
    o.done -= to;
    e.win.cur += to;
}

// The last node that the cheapest path of every node from done - 517 to
// done goes through (0 when they share none yet): every path to a later
// position passes one of those nodes.
size_t join_point(opt_scratch &o) {
    const size_t d = o.done;
    const size_t first = d > DCL_MAX_MATCH - 1 ? d - (DCL_MAX_MATCH - 1) : 0;
    std::fill(o.meet, o.meet + d + 1, 0);
    for (size_t p = d;; p -= o.node[p].len) {
        o.meet[p] = static_cast<uint32_t>(p + 1);
        if (p == 0) break;
    }
    size_t join = d;
    for (size_t q = first; q < d; ++q) {
        size_t p = q;
        while (o.meet[p] == 0) p -= o.node[p].len; // node 0 is on the reference path
        const uint32_t at = o.meet[p];
        for (size_t r = q; o.meet[r] == 0; r -= o.node[r].len) o.meet[r] = at;
        join = std::min<size_t>(join, at - 1);
    }
    return join;
}

// When the paths still disagree a whole span ahead: the cheapest of the
// last nodes, up to half way.
size_t settle_point(const opt_scratch &o) {
    const size_t d = o.done;
    size_t best = d;
    for (size_t q = d - (DCL_MAX_MATCH - 1); q < d; ++q)
        if (o.node[q].cost < o.node[best].cost) best = q;
    while (best > d / 2) best -= o.node[best].len;
    return best;
}

} // namespace

void parse_optimal(encoder &e, size_t limit) {
    input_window &w = e.win;
    opt_scratch &o = e.opt;
    if (o.node[0].len == 0) {
        // First call: node 0 is the start, nothing after it is reached.
        o.done = 0;
        o.node[0] = {0, 1, 0};
        for (size_t j = 1; j <= DCL_MAX_MATCH; ++j) o.node[j].cost = UNREACHED;
    }
    while (w.cur + o.done < limit && o.done < OPT_SPAN) {
        plan(e, o.done);
        ++o.done;
        o.node[o.done + DCL_MAX_MATCH].cost = UNREACHED;
    }
    if (w.eof && w.cur + o.done == w.end) {
        commit(e, o.done);
        return;
    }
    size_t to = join_point(o);
    if (to == 0 && o.done == OPT_SPAN) to = settle_point(o);
    if (to != 0) commit(e, to);
}

} // namespace dcl_enc
