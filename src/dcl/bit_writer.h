// Packs bit fields low bit first into an output block and hands full blocks
// to the output callback.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dcl/implode.h"

namespace dcl_enc {

constexpr size_t OUT_BLOCK = 16384;

struct bit_writer {
    uint64_t acc;      // pending bits, the oldest in bit 0
    unsigned count;    // number of pending bits
    size_t used;       // bytes in block
    uint64_t flushed;  // bytes handed to the callback
    bool failed;       // the callback refused bytes; further output is dropped
    dcl_out_fn out_fn;
    void *out_ctx;
    uint8_t block[OUT_BLOCK];
};

void bw_init(bit_writer &bw, dcl_out_fn out_fn, void *out_ctx);
void bw_flush_block(bit_writer &bw);
// Writes the pending bits as whole bytes, the last one padded with zeros,
// and pushes everything to the callback.
void bw_finish(bit_writer &bw);

// Bits written so far.
inline uint64_t bw_bits(const bit_writer &bw) { return (bw.flushed + bw.used) * 8 + bw.count; }

// Appends an n-bit field, n <= 32.
inline void bw_put(bit_writer &bw, uint32_t value, unsigned n) {
    bw.acc |= uint64_t(value) << bw.count;
    bw.count += n;
    if (bw.count >= 32) {
        if (bw.used + 4 > OUT_BLOCK) bw_flush_block(bw);
        const uint32_t word = static_cast<uint32_t>(bw.acc);
        // Little-endian store: the first bits go to the first byte.
        bw.block[bw.used] = static_cast<uint8_t>(word);
        bw.block[bw.used + 1] = static_cast<uint8_t>(word >> 8);
        bw.block[bw.used + 2] = static_cast<uint8_t>(word >> 16);
        bw.block[bw.used + 3] = static_cast<uint8_t>(word >> 24);
        bw.used += 4;
        bw.acc >>= 32;
        bw.count -= 32;
    }
}

} // namespace dcl_enc
