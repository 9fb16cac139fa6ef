// The library's explode: the decoder (dcl/explode.h) behind the read and
// write functions of dcl.h. The decoder asks for input in blocks and cannot
// be stopped from its write callback, so the callbacks here fill each block
// from the caller's short reads, and after a failure of either side give it
// no more input and drop its output until it returns.
#include <cstdlib>
#include <cstring>

#include "dcl.h"
#include "dcl/explode.h"
#include "dcl/library/memory_io.h"

namespace {

struct explode_call {
    dcl_read_func read;
    void *read_ctx;
    dcl_write_func write;
    void *write_ctx;
    size_t delivered;  // bytes handed to the decoder
    bool ended;        // the caller's input is at its end
    bool padded;       // the byte after a stream of DCL_SHORTEST_STREAM was given
    bool read_failed;
    bool write_failed;
};

unsigned read_block(char *buf, unsigned short *size, void *ctx) {
    explode_call *c = static_cast<explode_call *>(ctx);
    size_t got = 0;
    while (got < *size && !c->ended && !c->read_failed && !c->write_failed) {
        const size_t n = c->read(c->read_ctx, buf + got, *size - got);
        if (n == DCL_READ_ERROR) c->read_failed = true;
        else if (n == 0) c->ended = true;
        else got += n < *size - got ? n : *size - got;
    }
    // The shortest stream, whose end code ends its fourth byte, is read
    // as the decoder reads it with a byte of padding after it.
    if (c->ended && !c->padded && c->delivered + got == DCL_SHORTEST_STREAM && got < *size) {
        buf[got++] = 0;
        c->padded = true;
    }
    c->delivered += got;
    return static_cast<unsigned>(got);
}

void write_block(char *buf, unsigned short *size, void *ctx) {
    explode_call *c = static_cast<explode_call *>(ctx);
    if (*size == 0 || c->write_failed || c->read_failed) return;
    if (c->write(c->write_ctx, buf, *size) != 0) c->write_failed = true;
}

}  // namespace

dcl_result dcl_explode_stream(dcl_read_func read, void *read_ctx, dcl_write_func write, void *write_ctx) {
    if (!read || !write) return DCL_BAD_PARAM;
    // The decoder's work area is too large for the stack of every thread.
    char *work = static_cast<char *>(std::malloc(DCL_WORK_AREA_SIZE));
    if (!work) return DCL_NO_MEMORY;
    explode_call c{read, read_ctx, write, write_ctx, 0, false, false, false, false};
    const dcl_result r = dcl_explode(read_block, write_block, work, &c);
    std::free(work);
    if (c.read_failed) return DCL_READ_FAILED;
    if (c.write_failed) return DCL_WRITE_FAILED;
    return r;
}

dcl_result dcl_explode_buffer(const void *in, size_t in_size, void *out, size_t out_size, size_t *out_len) {
    if ((!in && in_size) || (!out && out_size) || !out_len) return DCL_BAD_PARAM;
    memory_in source{static_cast<const unsigned char *>(in), in_size};
    memory_out sink{static_cast<unsigned char *>(out), out_size, 0, false};
    dcl_result r = dcl_explode_stream(read_memory, &source, write_memory, &sink);
    *out_len = sink.written;
    if (r == DCL_WRITE_FAILED && sink.full) r = DCL_NO_ROOM;
    return r;
}
