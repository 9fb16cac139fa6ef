/*
 * Adapts the callback-driven decoder to memory buffers: a buffers record on the stack of each
 * entry point carries the input cursor and the output position through both callbacks. Both entry
 * points use one static work area, so calls must not overlap.
 */
#include "ours.h"

#include <cstring>

#include "dcl/explode.h"

namespace {

// The stream one call decodes: the decoder's callbacks' context.
struct buffers {
    const uint8_t *src;
    size_t src_left;
    uint8_t *dst;
    size_t dst_cap;
    size_t dst_len;
    std::vector<uint8_t> *dst_grow;
};

alignas(64) char work_area[DCL_WORK_AREA_SIZE];

unsigned ours_read(char *buf, unsigned short *size, void *ctx) {
    buffers &b = *static_cast<buffers *>(ctx);
    size_t n = *size < b.src_left ? *size : b.src_left;
    memcpy(buf, b.src, n);
    b.src += n;
    b.src_left -= n;
    return static_cast<unsigned>(n);
}

void ours_write(char *buf, unsigned short *size, void *ctx) {
    buffers &b = *static_cast<buffers *>(ctx);
    size_t n = *size;
    if (b.dst_grow) {
        b.dst_grow->insert(b.dst_grow->end(), buf, buf + n);
    } else if (b.dst_len + n <= b.dst_cap) {
        memcpy(b.dst + b.dst_len, buf, n);
    } else if (b.dst_len < b.dst_cap) {
        memcpy(b.dst + b.dst_len, buf, b.dst_cap - b.dst_len);
    }
    // Counts bytes that were not stored too: with dst_cap 10 and dst_len 8, a write of 5 copies 2
    // and leaves 13.
    b.dst_len += n;
}

}  // namespace

int ours_explode(const uint8_t *in, size_t n, uint8_t *out, size_t cap, size_t *out_len) {
    buffers b{in, n, out, cap, 0, nullptr};
    dcl_result rc = dcl_explode(ours_read, ours_write, work_area, &b);
    *out_len = b.dst_len;
    // A decoder error takes precedence over output that did not fit.
    if (rc == DCL_OK && b.dst_len > cap) return -1;
    return rc;
}

int ours_explode_grow(const uint8_t *in, size_t n, std::vector<uint8_t> *out) {
    buffers b{in, n, nullptr, 0, 0, out};
    return dcl_explode(ours_read, ours_write, work_area, &b);
}
