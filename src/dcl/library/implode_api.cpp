// The library's implode: the encoder (dcl/implode.h) behind the read and
// write functions of dcl.h. A failed read ends the encoder's input, so the
// write side then refuses the rest of the stream: what was written is never
// a whole stream over part of the input.
#include <cstdint>
#include <new>

#include "dcl.h"
#include "dcl/implode.h"
#include "dcl/library/memory_io.h"

namespace {

struct implode_call {
    dcl_read_func read;
    void *read_ctx;
    dcl_write_func write;
    void *write_ctx;
    size_t written;
    bool read_failed;
    bool write_failed;
};

size_t read_input(void *ctx, uint8_t *buf, size_t n) {
    implode_call *c = static_cast<implode_call *>(ctx);
    if (c->read_failed) return 0;
    const size_t got = c->read(c->read_ctx, buf, n);
    if (got == DCL_READ_ERROR) {
        c->read_failed = true;
        return 0;
    }
    return got < n ? got : n;
}

bool write_output(void *ctx, const uint8_t *buf, size_t n) {
    implode_call *c = static_cast<implode_call *>(ctx);
    if (c->read_failed || c->write_failed) return false;
    if (n == 0) return true;
    if (c->write(c->write_ctx, buf, n) != 0) {
        c->write_failed = true;
        return false;
    }
    c->written += n;
    return true;
}

}  // namespace

dcl_result dcl_implode_stream(dcl_read_func read, void *read_ctx, dcl_write_func write, void *write_ctx,
                              dcl_coding coding, unsigned dict_size, dcl_level level) {
    if (!read || !write) return DCL_BAD_PARAM;
    implode_call c{read, read_ctx, write, write_ctx, 0, false, false};
    dcl_encode_result r;
    try {
        r = dcl_implode(read_input, &c, write_output, &c, coding, dict_size, level);
    } catch (const std::bad_alloc &) {
        return DCL_NO_MEMORY;
    }
    if (c.read_failed) return DCL_READ_FAILED;
    if (r == DCL_ENC_BAD_PARAM) return DCL_BAD_PARAM;
    if (r != DCL_ENC_OK || c.write_failed) return DCL_WRITE_FAILED;
    // No data is the shortest stream, which the first decoders refuse
    // without a byte after it.
    static const uint8_t padding[DCL_SHORTEST_READ] = {0};
    if (c.written < DCL_SHORTEST_READ && !write_output(&c, padding, DCL_SHORTEST_READ - c.written))
        return DCL_WRITE_FAILED;
    return DCL_OK;
}

dcl_result dcl_implode_buffer(const void *in, size_t in_size, void *out, size_t out_size, size_t *out_len,
                              dcl_coding coding, unsigned dict_size, dcl_level level) {
    if ((!in && in_size) || (!out && out_size) || !out_len) return DCL_BAD_PARAM;
    memory_in source{static_cast<const unsigned char *>(in), in_size};
    memory_out sink{static_cast<unsigned char *>(out), out_size, 0, false};
    dcl_result r = dcl_implode_stream(read_memory, &source, write_memory, &sink, coding, dict_size, level);
    *out_len = sink.written;
    if (r == DCL_WRITE_FAILED && sink.full) r = DCL_NO_ROOM;
    return r;
}

namespace {

constexpr size_t longest_literal_bits() {
    size_t most = 0;
    for (uint8_t len : DCL_LITERAL_CODE_LEN) most = len > most ? len : most;
    return 1 + (most > 8 ? most : 8);  // the flag, then the ASCII or the binary literal
}
// The flag, the code of length value 519 and its extra bits.
constexpr size_t END_BITS = 1 + DCL_LENGTH_CODE_LEN[15] + DCL_LENGTH_EXTRA[15];

}  // namespace

// Each byte costs at most a literal (a match costs less per byte than the
// literals it stands for), after the header and before the end code and the
// padding of its last byte.
size_t dcl_implode_bound(size_t in_size) {
    constexpr size_t per_byte = longest_literal_bits();
    static_assert(per_byte == 14 && END_BITS == 16);
    if (in_size > (SIZE_MAX - END_BITS - 7) / per_byte) return 0;
    const size_t bound = DCL_HEADER_SIZE + (in_size * per_byte + END_BITS + 7) / 8;
    return bound < DCL_SHORTEST_READ ? DCL_SHORTEST_READ : bound;
}
