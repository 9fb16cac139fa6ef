// Best level: the cheapest sequence of tokens for the whole stream in exact
// bits (or within a few bytes in ten thousand of it), a shortest path where
// every position is a node, a literal an edge of one byte and each candidate
// match an edge of its length. The path is planned forward; a token is
// written once every cheapest path to the positions planned so far goes
// through its end, since the cheapest path to the end of the stream is one
// of them followed by more tokens.
#include <algorithm>
#include <array>

#include "dcl/cost.h"
#include "dcl/encoder.h"
#include "dcl/tokens.h"

namespace dcl_enc {

namespace {

constexpr uint32_t UNREACHED = UINT32_MAX;

inline void relax(opt_node &n, uint32_t cost, unsigned len, unsigned dist) {
    if (cost <= n.cost) n = {cost, static_cast<uint16_t>(len), static_cast<uint16_t>(dist)};
}

// The edge of length len from node at[0] to at[len]. Among equal costs the
// start reached by the longer token wins, then the later start: over a run
// of longest matches the cheapest paths then keep to one grid of token
// ends and join, where otherwise each would keep to a grid of its own.
inline void relax_from(opt_node *at, unsigned len, uint32_t cost, unsigned dist) {
    opt_node &n = at[len];
    if (cost > n.cost) return; // most edges, on one branch
    if (cost < n.cost || at[0].len >= at[ptrdiff_t(len) - n.len].len)
        n = {cost, static_cast<uint16_t>(len), static_cast<uint16_t>(dist)};
}

// Lengths from 3 on fall into groups of consecutive lengths whose length
// bits are the same: a length code, or neighbouring codes of one size
// (4-5, 6-8). For each length, the last length of its group and the first.
constexpr std::array<uint16_t, DCL_MAX_MATCH + 1> build_group_ends() {
    std::array<uint16_t, DCL_MAX_MATCH + 1> t{};
    t[DCL_MAX_MATCH] = DCL_MAX_MATCH;
    for (unsigned l = DCL_MAX_MATCH; l-- > 3;)
        t[l] = LENGTH_TOKENS[l].len == LENGTH_TOKENS[l + 1].len ? t[l + 1] : static_cast<uint16_t>(l);
    return t;
}
constexpr auto GROUP_END = build_group_ends();
constexpr std::array<uint16_t, DCL_MAX_MATCH + 1> build_group_starts() {
    std::array<uint16_t, DCL_MAX_MATCH + 1> t{};
    t[3] = 3;
    for (unsigned l = 4; l <= DCL_MAX_MATCH; ++l)
        t[l] = LENGTH_TOKENS[l].len == LENGTH_TOKENS[l - 1].len ? t[l - 1] : static_cast<uint16_t>(l);
    return t;
}
constexpr auto GROUP_START = build_group_starts();
// The lengths relax_edges() takes below a match's own group: 2, and the
// last of each group.
constexpr unsigned count_planned() {
    unsigned n = 1;
    for (unsigned l = 3; l <= DCL_MAX_MATCH; ++l) n += l == GROUP_END[l];
    return n;
}
constexpr unsigned PLANNED_COUNT = count_planned();
constexpr std::array<uint16_t, PLANNED_COUNT> build_planned() {
    std::array<uint16_t, PLANNED_COUNT> t{};
    unsigned n = 0;
    t[n++] = 2;
    for (unsigned l = 3; l <= DCL_MAX_MATCH; ++l)
        if (l == GROUP_END[l]) t[n++] = static_cast<uint16_t>(l);
    return t;
}
constexpr auto PLANNED = build_planned();
// For each length, the index in PLANNED of the first length planned at or
// above it.
constexpr std::array<uint16_t, DCL_MAX_MATCH + 1> build_planned_from() {
    std::array<uint16_t, DCL_MAX_MATCH + 1> t{};
    unsigned p = PLANNED_COUNT - 1;
    for (unsigned l = DCL_MAX_MATCH + 1; l-- > 0;) {
        while (p > 0 && PLANNED[p - 1] >= l) --p;
        t[l] = static_cast<uint16_t>(p);
    }
    return t;
}
constexpr auto PLANNED_FROM = build_planned_from();
static_assert(PLANNED_COUNT == 13 && PLANNED[1] == 3 && PLANNED[2] == 5 && PLANNED[3] == 8 && PLANNED[12] == 518);
static_assert(PLANNED[PLANNED_FROM[3]] == 3 && PLANNED[PLANNED_FROM[12]] == 15 && PLANNED[PLANNED_FROM[517]] == 518);
static_assert(GROUP_START[5] == 4 && GROUP_START[8] == 6 && GROUP_START[263] == 136 && GROUP_START[518] == 264);
static_assert(GROUP_END[3] == 3 && GROUP_END[10] == 11 && GROUP_END[264] == DCL_MAX_MATCH && GROUP_END[263] == 263);

// The figures relax_edges() takes per length: the length bits of each
// length planned, for each top length the end of the lengths planned below
// its group (an index in PLANNED) and the first length taken in its group,
// and the bits of a length-2 match by its distance - 1 (its low bits are 2
// whatever the dictionary).
constexpr std::array<uint8_t, PLANNED_COUNT> build_planned_bits() {
    std::array<uint8_t, PLANNED_COUNT> t{};
    for (unsigned p = 0; p < PLANNED_COUNT; ++p) t[p] = LENGTH_TOKENS[PLANNED[p]].len;
    return t;
}
constexpr auto PLANNED_BITS = build_planned_bits();
constexpr std::array<uint8_t, DCL_MAX_MATCH + 1> build_planned_below() {
    std::array<uint8_t, DCL_MAX_MATCH + 1> t{};
    for (unsigned l = 3; l <= DCL_MAX_MATCH; ++l) t[l] = static_cast<uint8_t>(PLANNED_FROM[GROUP_START[l]]);
    return t;
}
constexpr auto PLANNED_BELOW = build_planned_below();
constexpr std::array<uint16_t, DCL_MAX_MATCH + 1> build_group_from() {
    std::array<uint16_t, DCL_MAX_MATCH + 1> t{};
    for (unsigned l = 3; l <= DCL_MAX_MATCH; ++l) t[l] = static_cast<uint16_t>(std::max(GROUP_START[l], uint16_t(l - 2)));
    return t;
}
constexpr auto GROUP_FROM = build_group_from();
constexpr std::array<uint8_t, DCL_MAX_LEN2_DIST> build_len2_bits() {
    std::array<uint8_t, DCL_MAX_LEN2_DIST> t{};
    for (unsigned d = 0; d < DCL_MAX_LEN2_DIST; ++d)
        t[d] = static_cast<uint8_t>(LENGTH_TOKENS[2].len + DCL_DISTANCE_CODES[d >> DCL_LEN2_LOW_BITS].len + DCL_LEN2_LOW_BITS);
    return t;
}
constexpr auto LEN2_BITS = build_len2_bits();

// The edges out of node j (window position win.cur + j). In a match's own
// group, up to its length, its last three lengths are taken, which loses
// nothing: a cheapest path through a shorter one, up to x, next passes
// some node y at or beyond the third last, x', x' + 2 being the last. If
// y <= x' + 2 the edge to y costs what the one to x did; else the token
// into y is a match from before x' that the path can take from x' on
// instead, at least 3 long at the same distance, which costs no more.
// Below the match's own group only the last length of each group is
// taken: that loses where a cheapest path goes on from a shorter one with
// a literal or a length-2 match into one of the two nodes after the
// group's last, which is rare (a few bytes in ten million, ASCII coding
// only, on the benchmark's corpus) and takes off most of the edges of a
// long match.
// From candidates cand[0..count), only the edges of length `shortest` or
// more when Part.
template <bool Part>
inline void relax_edges(encoder &e, size_t j, const match *cand, unsigned count, unsigned shortest) {
    opt_node *const at = e.opt.node + j;
    const uint32_t here = at[0].cost;
    if (!Part || shortest <= 1) relax_from(at, 1, here + literal_cost(e.coding, e.win.buf[e.win.cur + j]), 0);
    if (count == 0) return;
    const unsigned d0 = cand[0].dist;
    if (d0 <= DCL_MAX_LEN2_DIST && (!Part || shortest <= 2)) relax_from(at, 2, here + LEN2_BITS[d0 - 1], d0);
    const unsigned k = e.k;
    unsigned len = 3; // the shortest length the candidates before did not reach
    for (unsigned c = 0; c < count; ++c) {
        const unsigned top = cand[c].len;
        if (len > top) continue;
        const unsigned d = cand[c].dist, from = Part ? std::max(len, shortest) : len;
        const uint32_t dist_bits = here + DCL_DISTANCE_CODES[(d - 1) >> k].len + k;
        // The groups below top's, the last length of each.
        for (unsigned p = PLANNED_FROM[from], end = PLANNED_BELOW[top]; p < end; ++p)
            relax_from(at, PLANNED[p], dist_bits + PLANNED_BITS[p], d);
        // top's group, up to top.
        const uint32_t cost = dist_bits + LENGTH_TOKENS[top].len;
        // Written out rather than looped: a loop of one to three turns
        // guesses its end wrong often enough to cost more than the edges.
        const unsigned below = top - std::max<unsigned>(from, GROUP_FROM[top]); // 0, 1 or 2
        if (below == 2) relax_from(at, top - 2, cost, d);
        if (below >= 1) relax_from(at, top - 1, cost, d);
        relax_from(at, top, cost, d);
        len = top + 1;
    }
}

inline unsigned search(encoder &e, size_t j) {
    opt_scratch &o = e.opt;
    const unsigned count = mf_search_best(e.mf, e.runs, e.win.buf, e.win.cur + j, e.win.end, e.dict, e.search, o.cand);
    o.longest[j] = count == 0 ? 0 : o.cand[count - 1].len | uint32_t(o.cand[count - 1].dist) << 16;
    return count;
}

// Over a stretch where every node has the same edges out (a run longer
// than the longest match, a block repeated), the cheapest costs repeat
// every DCL_MAX_MATCH nodes with one increment once they have done so for
// that many nodes: each is the cheapest of the same edges from nodes that
// repeat. The nodes from there are then copied from one span back, and
// their edges, owed only to the nodes after the stretch, are relaxed when
// it ends. Only candidate lists of one or two matches, the last of the
// longest length, are taken for such a stretch.
struct repeat_state {
    match ref[2];
    unsigned ref_count = 0;
    size_t streak = 0; // nodes up to the last planned with ref's edges and literal costs as one span back
    bool copying = false;
    size_t copied_from = 0; // first node copied
    uint32_t step = 0;      // cost increment over one span
};

constexpr size_t SPAN = DCL_MAX_MATCH;

// Relaxes the edges the copied nodes owe to nodes from `upto` on.
void settle_copies(encoder &e, repeat_state &r, size_t upto) {
    for (size_t t = std::max(r.copied_from, upto > SPAN ? upto - SPAN : 0); t < upto; ++t)
        relax_edges<true>(e, t, r.ref, r.ref_count, static_cast<unsigned>(upto - t));
    r.copying = false;
    r.streak = 0;
}

// Whether node j's costs are already copied; else plans it.
inline void plan_node(encoder &e, repeat_state &r, size_t j) {
    opt_scratch &o = e.opt;
    const uint8_t *buf = e.win.buf;
    const size_t i = e.win.cur + j;
    const unsigned count = search(e, j);
    const bool fits = count != 0 && count <= 2 && o.cand[count - 1].len == DCL_MAX_MATCH;
    if (!fits && !r.copying) {
        // The usual node, nothing repeating.
        relax_edges<false>(e, j, o.cand, count, 0);
        r.streak = 0;
        return;
    }
    const bool same = fits && count == r.ref_count && o.cand[0].len == r.ref[0].len &&
                      o.cand[0].dist == r.ref[0].dist && o.cand[count - 1].dist == r.ref[count - 1].dist;
    const bool repeats = fits && j >= SPAN && i >= SPAN &&
                         literal_cost(e.coding, buf[i]) == literal_cost(e.coding, buf[i - SPAN]);
    if (r.copying) {
        if (same && repeats) {
            const opt_node &p = o.node[j - SPAN];
            o.node[j] = {p.cost + r.step, p.len, p.dist};
            return;
        }
        settle_copies(e, r, j);
    }
    relax_edges<false>(e, j, o.cand, count, 0);
    if (!same && fits) {
        r.ref[0] = o.cand[0];
        r.ref[1] = o.cand[count - 1];
        r.ref_count = count;
    }
    r.streak = repeats ? (same ? r.streak + 1 : 1) : 0;
    if (r.streak >= 2 * SPAN && r.streak % SPAN == 0) {
        const uint32_t step = o.node[j].cost - o.node[j - SPAN].cost;
        bool periodic = true;
        for (size_t t = j + 1 - SPAN; t <= j && periodic; ++t) {
            const opt_node &a = o.node[t], &b = o.node[t - SPAN];
            periodic = a.cost == b.cost + step && a.len == b.len && a.dist == b.dist;
        }
        if (periodic) {
            r.copying = true;
            r.copied_from = j + 1;
            r.step = step;
        }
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
    std::copy(o.longest + to, o.longest + o.done, o.longest);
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

// When the paths still disagree a whole span ahead (a run of equal matches
// longer than the span, where many paths cost the same): a node on the
// path of the cheapest of the last nodes, before them, becomes the point
// every path goes through. The nodes from there to `done` are planned again
// from it alone, over the lengths relax_edges() takes below the longest
// match at each node (the last of each group); each of the last nodes that
// costs no more than before loses nothing, and on a run it is each of
// them, its match reaching every length. The nodes beyond `done` keep
// their edges, which start at the last nodes.
size_t settle(encoder &e) {
    opt_scratch &o = e.opt;
    const size_t d = o.done, first = d - (DCL_MAX_MATCH - 1);
    size_t to = first;
    for (size_t q = first + 1; q <= d; ++q)
        if (o.node[q].cost < o.node[to].cost) to = q;
    while (to >= first) to -= o.node[to].len;
    for (size_t j = to + 1; j <= d; ++j) {
        opt_node best = {o.node[j - 1].cost + literal_cost(e.coding, e.win.buf[e.win.cur + j - 1]), 1, 0};
        // The lengths plan() takes, longest first (nearest start last).
        for (unsigned n = PLANNED_COUNT; n-- > 0;) {
            const unsigned l = PLANNED[n];
            if (l > j - to) continue;
            const size_t i = j - l;
            const unsigned len = o.longest[i] & 0xFFFF, dist = o.longest[i] >> 16;
            if (len < l || (l == 2 && dist > DCL_MAX_LEN2_DIST)) continue;
            relax(best, o.node[i].cost + match_cost(l, dist, e.k), l, dist);
        }
        o.node[j] = best;
    }
    return to;
}

// How many nodes from `done` on are inside the current run, at least a
// longest match before its end, while nodes are copied: their candidates
// are the pair and the longest match one period back, as the copied
// ones', so they need no search either.
size_t run_copies(const encoder &e, const repeat_state &r, size_t j, size_t limit) {
    const run_finder &rf = e.runs;
    if (!r.copying || rf.cur == 0) return 0;
    const run_record &rec = rf.rec[rf.cur & RUN_RING_MASK];
    const unsigned period = rec.period;
    if (r.ref_count != 2 || r.ref[0].len != 2 || r.ref[0].dist != period || r.ref[1].dist != period) return 0;
    const size_t i = e.win.cur + j;
    const uint32_t pos = e.mf.base + static_cast<uint32_t>(i);
    // Literals as one span back: from the run's first span on, or always in binary.
    const uint32_t from = rf.start + (e.coding == DCL_CODING_ASCII ? SPAN : period);
    if (pos < from || pos + SPAN > rec.end) return 0;
    return std::min({size_t(rec.end - SPAN + 1 - pos), limit - i, OPT_SPAN - j});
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
    repeat_state r;
    // Held apart from o.done while planning, which the search's stores
    // would otherwise make the compiler reload at every node.
    size_t done = o.done;
    const size_t stop = limit > w.cur ? std::min(limit - w.cur, OPT_SPAN) : 0;
    while (done < stop) {
        plan_node(e, r, done);
        ++done;
        o.node[done + DCL_MAX_MATCH].cost = UNREACHED;
        if (!r.copying) continue;
        const size_t copies = run_copies(e, r, done, limit);
        if (copies == 0) continue;
        for (size_t k = 0; k < copies; ++k) {
            const opt_node &p = o.node[done - SPAN];
            o.node[done] = {p.cost + r.step, p.len, p.dist};
            o.longest[done] = o.longest[done - 1];
            ++done;
            o.node[done + DCL_MAX_MATCH].cost = UNREACHED;
        }
        runs_pass_over(e.mf, w.buf, w.cur + done - copies, w.cur + done,
                       e.runs.rec[e.runs.cur & RUN_RING_MASK].period);
    }
    o.done = done;
    if (r.copying) settle_copies(e, r, o.done);
    if (w.eof && w.cur + o.done == w.end) {
        commit(e, o.done);
        return;
    }
    size_t to = join_point(o);
    if (to == 0 && o.done == OPT_SPAN) to = settle(e);
    if (to != 0) commit(e, to);
}

} // namespace dcl_enc
