// Periodic stretches apart from the trees (best level) and chains
// (default level).
//
// A position whose next 32 bytes repeat one on (a run, period 1) or two on
// (period 2) matches a position not of that kind for fewer than 32 bytes.
// So the trees hold the other positions alone, and the periodic ones never
// go down a tree or a chain: over a run a tree degenerates into a list
// that each search walks to its depth limit, and a chain's candidates are
// the run's own nearest positions, which end before the bytes that differ.
//
// A periodic position p has m bytes of its period before the first byte
// that breaks it, at the stretch's end e = p + m. Another position q of the
// same bytes, with m' before its own stretch's end e', matches p for
// min(m, m') bytes, or for m and then as far as the bytes after e and e'
// agree when m' = m. So the matches at p follow from the earlier
// stretches' ends and lengths, which one record per stretch keeps; inside
// a stretch the match one period back already reaches its end, and only
// stretches whose end matches on beyond it can do better.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dcl/match_finder.h"

namespace dcl_enc {

// Positions that repeat with their period for this many bytes or more go
// apart; shorter stretches, many and alike, stay in the trees or chains,
// since a match between the two kinds is shorter than this.
constexpr unsigned RUN_MIN = 32;

// Records of stretches: one begins at every first position of a stretch,
// so a dictionary's reach holds fewer than this many.
constexpr unsigned RUN_RING = 8192;
constexpr unsigned RUN_RING_MASK = RUN_RING - 1;
// Lists of records: one per byte for period 1, hashed pairs for period 2.
constexpr unsigned RUN_PAIR_SLOTS = 1024;
constexpr unsigned RUN_SLOTS = 256 + RUN_PAIR_SLOTS;
// Stretches of one key within reach of the current one, at most.
constexpr unsigned RUN_SOURCES = DCL_DICT_SIZE_MAX / 2;

struct run_record {
    uint32_t end;  // stored position of the byte that breaks the period
    uint32_t len;  // bytes of the stretch before end (as far as seen)
    uint32_t prev; // the record before it in its list, 0 none
    uint16_t key;  // the last period bytes before end, the first in the low byte
    uint8_t period;
};

// A stretch of the current one's key, for its inner positions.
struct run_source {
    uint32_t dist; // from end to end
    uint32_t len;
    uint32_t more; // bytes after the two ends that agree
};

struct run_finder {
    uint32_t slot[RUN_SLOTS]; // newest record of each list
    uint32_t made;            // records made; record n is at n & RUN_RING_MASK, from 1
    run_record rec[RUN_RING];
    uint32_t cur;   // record of the stretch last searched, 0 none
    uint32_t start; // stored position of its first position
    bool open;      // its end was the end of the bytes held
    // The positions from start to start + inner repeat the stretch's
    // period for RUN_MIN bytes or more (none without a stretch).
    uint32_t inner;
    unsigned period;
    uint32_t sources_of;  // record whose sources are listed, 0 none
    uint32_t sources_end; // stored position of the end of the bytes held then
    unsigned nsources;
    run_source sources[RUN_SOURCES];
    match found[MAX_CANDIDATES]; // mf_longest_runs' scratch
};

// The empty state.
void runs_reset(run_finder &rf);


// 1 or 2 when the first 7 or 6 bytes at p repeat one or two on, else 0:
// one word and one branch that rarely goes the other way (the window's
// padding covers the bytes read past its end).
inline unsigned runs_likely_period(const uint8_t *p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    const bool one = ((w ^ w >> 8) << 8) == 0, two = ((w ^ w >> 16) << 16) == 0;
    return one ? 1 : two ? 2 : 0;
}

// 1 or 2 when the next RUN_MIN bytes at i repeat with that period, else 0.
inline unsigned runs_period(const uint8_t *buf, size_t i, size_t end) {
    const uint8_t *p = buf + i;
    const unsigned period = runs_likely_period(p);
    if (period == 0 || end - i < RUN_MIN) return 0;
    // The other RUN_MIN - period bytes against those one period on, in
    // words, the last one overlapping the one before.
    uint64_t diff = 0;
    for (const unsigned at : {0u, 8u, 16u, RUN_MIN - period - 8}) {
        uint64_t a, b;
        std::memcpy(&a, p + at, 8);
        std::memcpy(&b, p + at + period, 8);
        diff |= a ^ b;
    }
    return diff == 0 ? period : 0;
}

// mf_search_best at a position whose first bytes repeat one or two on.
unsigned mf_search_periodic(match_finder &mf, run_finder &rf, const uint8_t *buf, size_t i, size_t end,
                            unsigned dict, const search_params &sp, match *out);

// mf_tree's contract (every length at which the match at i improves, from
// the nearest distance out; inserts i; out == nullptr only inserts) for the
// best level, with the periodic positions kept out of the trees. Inline,
// so that the usual position goes to the trees without a call of its own.
inline unsigned mf_search_best(match_finder &mf, run_finder &rf, const uint8_t *buf, size_t i, size_t end,
                               unsigned dict, const search_params &sp, match *out) {
    if (runs_likely_period(buf + i) == 0) return mf_tree(mf, buf, i, end, dict, sp, out);
    return mf_search_periodic(mf, rf, buf, i, end, dict, sp, out);
}

// mf_search_best at a position of that period; depth: the stretches
// looked at.
unsigned runs_search(match_finder &mf, run_finder &rf, const uint8_t *buf, size_t i, size_t end,
                     unsigned dict, unsigned depth, unsigned period, match *out);

// Positions from..to - 1 inside one stretch, passed over: of the match
// finder's tables only the pair table changes, at its last position of each
// phase.
inline void runs_pass_over(match_finder &mf, const uint8_t *buf, size_t from, size_t to, unsigned period) {
    for (size_t t = std::max(from, to > period ? to - period : 0); t < to; ++t)
        mf.last2[buf[t] | unsigned(buf[t + 1]) << 8] = static_cast<uint16_t>(mf.base + t);
}

// How often mf_skip_runs looks for a stretch.
constexpr unsigned RUN_SKIP_STEP = 16;

// The default level's finder: mf_longest over chains of the other
// positions, the longest match of the stretch records at periodic ones.
// It inserts i, as mf_skip_runs inserts positions that are not searched;
// every position goes through one of them once, in order. The chains may
// hold periodic positions too: mf_skip_runs sees only some.
inline match mf_longest_runs(match_finder &mf, run_finder &rf, const uint8_t *buf, size_t i, size_t end,
                             unsigned dict, const search_params &sp) {
    const unsigned period = runs_period(buf, i, end);
    if (period == 0) {
        const match m = mf_longest(mf, buf, i, end, dict, sp);
        mf_insert(mf, buf, i, end);
        return m;
    }
    const unsigned n = runs_search(mf, rf, buf, i, end, dict, sp.stretches, period, rf.found);
    return n == 0 ? match{0, 0} : rf.found[n - 1];
}

inline void mf_skip_runs(match_finder &mf, run_finder &rf, const uint8_t *buf, size_t i, size_t n, size_t end) {
    // Looked at every 16 positions only: a stretch shorter than that more
    // may go into the chains unseen, which costs a little search.
    auto next_look = [&](size_t j) { return j + (RUN_SKIP_STEP - (mf.base + j) % RUN_SKIP_STEP) % RUN_SKIP_STEP; };
    const size_t stop = i + n;
    size_t j = i;
    for (size_t look = next_look(j); look < stop; look = next_look(j)) {
        for (; j < look; ++j) mf_insert(mf, buf, j, end);
        const unsigned period = runs_period(buf, j, end);
        if (period == 0) {
            mf_insert(mf, buf, j, end);
            ++j;
            continue;
        }
        runs_search(mf, rf, buf, j, end, DCL_DICT_SIZE_MAX, 0, period, nullptr);
        const size_t inside = std::min(stop, size_t(rf.rec[rf.cur & RUN_RING_MASK].end - mf.base) - RUN_MIN + 1);
        runs_pass_over(mf, buf, j + 1, inside, period);
        j = std::max(j + 1, inside);
    }
    for (; j < stop; ++j) mf_insert(mf, buf, j, end);
}

} // namespace dcl_enc
