#include <cstring>

#include "dcl/cost.h"
#include "dcl/encoder.h"

namespace dcl_enc {

void window_refill(encoder &e) {
    input_window &w = e.win;
    if (w.cur > HISTORY) {
        const size_t shift = w.cur - HISTORY;
        std::memmove(w.buf, w.buf + shift, w.end - shift);
        w.cur -= shift;
        w.end -= shift;
        e.mf.base += static_cast<uint32_t>(shift);
    }
    const size_t old_end = w.end;
    while (!w.eof && w.end < WINDOW_CAP) {
        const size_t got = w.in_fn(w.in_ctx, w.buf + w.end, WINDOW_CAP - w.end);
        if (got == 0)
            w.eof = true;
        else
            w.end += got > WINDOW_CAP - w.end ? WINDOW_CAP - w.end : got;
    }
    if (e.guess_coding && w.end > old_end) {
        // The new bytes as literals in either coding: a cheap stand-in for
        // which coding the stream will end up smaller in.
        size_t ascii = 0;
        for (size_t i = old_end; i < w.end; ++i) ascii += ASCII_LITERAL_COST[w.buf[i]];
        e.coding = ascii < (w.end - old_end) * BINARY_LITERAL_COST ? DCL_CODING_ASCII : DCL_CODING_BINARY;
    }
}

} // namespace dcl_enc
