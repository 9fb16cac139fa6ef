#include <cstring>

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
    while (!w.eof && w.end < WINDOW_CAP) {
        const size_t got = w.in_fn(w.in_ctx, w.buf + w.end, WINDOW_CAP - w.end);
        if (got == 0)
            w.eof = true;
        else
            w.end += got > WINDOW_CAP - w.end ? WINDOW_CAP - w.end : got;
    }
}

} // namespace dcl_enc
