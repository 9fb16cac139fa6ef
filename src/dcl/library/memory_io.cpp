/*
 * Serves reads and writes from memory: each call copies what fits and advances its context, so the
 * next resumes there.
 */
#include "dcl/library/memory_io.h"

#include <cstring>

size_t read_memory(void *ctx, void *buf, size_t size) {
    memory_in *in = static_cast<memory_in *>(ctx);
    const size_t n = size < in->left ? size : in->left;
    // memcpy needs valid pointers even for zero bytes.
    if (n) std::memcpy(buf, in->at, n);
    in->at += n;
    in->left -= n;
    return n;
}

int write_memory(void *ctx, const void *buf, size_t size) {
    memory_out *out = static_cast<memory_out *>(ctx);
    const size_t n = size < out->room ? size : out->room;
    if (n) std::memcpy(out->start + out->written, buf, n);
    out->written += n;
    out->room -= n;
    if (n < size) out->full = true;
    // With room 3 and size 5, 3 bytes are stored and 1 is returned.
    return n < size;
}
