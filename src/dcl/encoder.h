// State of one compression run: input window, match finder, bit writer and
// the optimal parser's scratch space, all of fixed size.
#pragma once
#include <cstddef>
#include <cstdint>

#include "dcl/bit_writer.h"
#include "dcl/format.h"
#include "dcl/implode.h"
#include "dcl/match_finder.h"
#include "dcl/match_runs.h"
#include "dcl/tokens.h"

namespace dcl_enc {

// The window keeps the largest dictionary's worth of history before the
// current position and pulls input in chunks after it.
constexpr size_t HISTORY = DCL_DICT_SIZE_MAX;
constexpr size_t CHUNK = 65536;
constexpr size_t WINDOW_CAP = HISTORY + CHUNK;
constexpr size_t WINDOW_PAD = 16; // word-wide compares may read past the end

// Positions the optimal parser plans ahead of the last one it wrote, at
// most. It writes a token as soon as every cheapest path through the
// positions already planned agrees on it; only when they still disagree
// this far ahead does it settle on the cheapest one.
constexpr size_t OPT_SPAN = 32768;
static_assert(OPT_SPAN + DCL_MAX_MATCH + 2 < CHUNK, "the window holds the positions planned");

struct input_window {
    size_t cur;  // next position to code
    size_t end;  // bytes held
    bool eof;
    dcl_in_fn in_fn;
    void *in_ctx;
    uint8_t buf[WINDOW_CAP + WINDOW_PAD];
};

struct opt_node {
    uint32_t cost; // bits from win.cur
    uint16_t len;  // token that reaches this position: 1 literal, else match
    uint16_t dist;
};

// Node j stands for window position win.cur + j.
struct opt_scratch {
    size_t done; // nodes 0..done are final: the edges out of 0..done - 1 are in
    opt_node node[OPT_SPAN + DCL_MAX_MATCH + 1];
    uint32_t meet[OPT_SPAN + 1]; // where a node's path joins the reference path, + 1
    uint32_t path[OPT_SPAN];     // tokens of the chosen path, len | dist << 16
    uint32_t longest[OPT_SPAN];  // the longest match at each node, len | dist << 16
    match cand[MAX_CANDIDATES];
};

struct encoder {
    dcl_coding coding; // whose literal costs the parser weighs
    bool guess_coding; // weigh by the coding the input looks cheaper in
    unsigned k;    // low distance bits
    unsigned dict; // dictionary size
    search_params search;
    bool have_pending; // lazy parser: the match found at cur
    match pending;
    input_window win;
    match_finder mf;
    bool writes[2]; // per coding: whether its stream is written
    bit_writer bw[2];
    opt_scratch opt;
    run_finder runs; // best level only
};

// The parsers' tokens go to every stream written; only the literals differ.
inline void put_literal(encoder &e, uint8_t c) {
    if (e.writes[DCL_CODING_BINARY]) emit_literal(e.bw[DCL_CODING_BINARY], DCL_CODING_BINARY, c);
    if (e.writes[DCL_CODING_ASCII]) emit_literal(e.bw[DCL_CODING_ASCII], DCL_CODING_ASCII, c);
}

inline void put_match(encoder &e, unsigned len, unsigned dist) {
    unsigned bits;
    const uint32_t field = match_field(len, dist, e.k, &bits);
    if (e.writes[DCL_CODING_BINARY]) bw_put(e.bw[DCL_CODING_BINARY], field, bits);
    if (e.writes[DCL_CODING_ASCII]) bw_put(e.bw[DCL_CODING_ASCII], field, bits);
}

// Parsers: code window positions from win.cur while it is below limit; the
// window holds at least DCL_MAX_MATCH + 1 bytes after limit unless at the end.
void parse_greedy(encoder &e, size_t limit);
void parse_lazy(encoder &e, size_t limit);
void parse_optimal(encoder &e, size_t limit);

// Moves the window so that the history before cur is kept, and fills it.
void window_refill(encoder &e);

} // namespace dcl_enc
