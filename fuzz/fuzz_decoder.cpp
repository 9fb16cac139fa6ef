// Feeds arbitrary bytes to the decoder whole, one byte per read after a
// minimal first read, and in varying chunks; the result and the output must
// not depend on how the input arrives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dcl/explode.h"

namespace {

struct run_state {
    const uint8_t *in_data;
    size_t in_size, in_pos;
    unsigned calls;
    size_t first_limit;
    // 0: as much as asked; 1: one byte; 2: lengths drawn from the input itself
    int later_shape;
    uint32_t chunk_state;
    bool ended, read_after_end;
    std::vector<uint8_t> out;
};

unsigned feed(char *buf, unsigned short *size, void *ctx) {
    run_state &s = *static_cast<run_state *>(ctx);
    if (s.ended) s.read_after_end = true;
    size_t n = *size;
    if (s.in_size - s.in_pos < n) n = s.in_size - s.in_pos;
    size_t limit = 0;
    if (s.calls == 0) {
        limit = s.first_limit;
    } else if (s.later_shape == 1) {
        limit = 1;
    } else if (s.later_shape == 2) {
        s.chunk_state = s.chunk_state * 1103515245u + 12345u;
        limit = 1 + (s.chunk_state >> 16) % 97;
    }
    if (limit > 0 && n > limit) n = limit;
    if (n > 0) memcpy(buf, s.in_data + s.in_pos, n);
    s.in_pos += n;
    s.calls++;
    if (n == 0) s.ended = true;
    return unsigned(n);
}

void sink(char *buf, unsigned short *size, void *ctx) {
    if (*size == 0) abort();
    std::vector<uint8_t> &out = static_cast<run_state *>(ctx)->out;
    out.insert(out.end(), buf, buf + *size);
}

alignas(8) char work[DCL_WORK_AREA_SIZE];

dcl_result run(const uint8_t *data, size_t size, size_t first, int shape, std::vector<uint8_t> &got) {
    run_state s{data, size, 0, 0, first, shape, uint32_t(size), false, false, {}};
    const dcl_result r = dcl_explode(feed, sink, work, &s);
    if (s.read_after_end) abort();
    if (int(r) < DCL_OK || int(r) > DCL_BAD_DATA) abort();
    if (r != DCL_OK && r != DCL_BAD_DATA && !s.out.empty()) abort();
    got.swap(s.out);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<uint8_t> whole, bytewise, chunked;
    const dcl_result r_whole = run(data, size, 0, 0, whole);
    const dcl_result r_bytes = run(data, size, 5, 1, bytewise);
    const dcl_result r_chunks = run(data, size, 5 + size % 11, 2, chunked);
    if (r_whole != r_bytes || whole != bytewise) abort();
    if (r_whole != r_chunks || whole != chunked) abort();
    return 0;
}
