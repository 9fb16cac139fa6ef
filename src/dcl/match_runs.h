// The best level's match finder: the binary trees, and periodic stretches
// apart from them.
//
// A position whose next two bytes are equal ("bb", period 1) or whose
// bytes repeat two on ("xyx", period 2) can match only positions of the
// same kind, and every other position only positions of neither kind
// beyond length 2. So the trees hold the other positions alone, and the
// periodic ones never go down a tree: over a run a tree degenerates into
// a list that each search walks to its depth limit.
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
#include <cstddef>
#include <cstdint>

#include "dcl/match_finder.h"

namespace dcl_enc {

// Records of stretches: one begins at every first position of a stretch,
// so a dictionary's reach holds fewer than this many.
constexpr unsigned RUN_RING = 8192;
constexpr unsigned RUN_RING_MASK = RUN_RING - 1;
// Lists of records: one per byte for period 1, hashed pairs for period 2.
constexpr unsigned RUN_PAIR_SLOTS = 4096;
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
    uint32_t sources_of;  // record whose sources are listed, 0 none
    uint32_t sources_end; // stored position of the end of the bytes held then
    unsigned nsources;
    run_source sources[RUN_SOURCES];
};

// The empty state.
void runs_reset(run_finder &rf);

// mf_tree's contract (every length at which the match at i improves, from
// the nearest distance out; inserts i; out == nullptr only inserts) for the
// best level, with the periodic positions kept out of the trees.
unsigned mf_search_best(match_finder &mf, run_finder &rf, const uint8_t *buf, size_t i, size_t end,
                        unsigned dict, const search_params &sp, match *out);

} // namespace dcl_enc
