/*
 * Sets up, flushes and finishes a bit_writer; once out_fn refuses a block it is not called again,
 * though flushed keeps counting.
 */
#include "dcl/bit_writer.h"

namespace dcl_enc {

void bw_init(bit_writer &bw, dcl_out_fn out_fn, void *out_ctx) {
    bw.acc = 0;
    bw.count = 0;
    bw.used = 0;
    bw.flushed = 0;
    bw.failed = false;
    bw.out_fn = out_fn;
    bw.out_ctx = out_ctx;
}

void bw_flush_block(bit_writer &bw) {
    if (bw.used != 0 && !bw.failed && !bw.out_fn(bw.out_ctx, bw.block, bw.used)) bw.failed = true;
    bw.flushed += bw.used;
    bw.used = 0;
}

void bw_finish(bit_writer &bw) {
    while (bw.count > 0) {
        if (bw.used == OUT_BLOCK) bw_flush_block(bw);
        bw.block[bw.used++] = static_cast<uint8_t>(bw.acc);
        bw.acc >>= 8;
        // The last byte may be partial: 11 pending bits take two bytes, and count stops at 0
        // instead of wrapping.
        bw.count = bw.count > 8 ? bw.count - 8 : 0;
    }
    bw_flush_block(bw);
}

} // namespace dcl_enc
