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

const uint8_t *in_data;
size_t in_size, in_pos;
unsigned calls;
size_t first_limit;
// 0: as much as asked; 1: one byte; 2: lengths drawn from the input itself
int later_shape;
uint32_t chunk_state;
bool ended, read_after_end;
std::vector<uint8_t> out;

unsigned feed(char *buf, unsigned short *size) {
    if (ended) read_after_end = true;
    size_t n = *size;
    if (in_size - in_pos < n) n = in_size - in_pos;
    size_t limit = 0;
    if (calls == 0) {
        limit = first_limit;
    } else if (later_shape == 1) {
        limit = 1;
    } else if (later_shape == 2) {
        chunk_state = chunk_state * 1103515245u + 12345u;
        limit = 1 + (chunk_state >> 16) % 97;
    }
    if (limit > 0 && n > limit) n = limit;
    if (n > 0) memcpy(buf, in_data + in_pos, n);
    in_pos += n;
    calls++;
    if (n == 0) ended = true;
    return unsigned(n);
}

void sink(char *buf, unsigned short *size) {
    if (*size == 0) abort();
    out.insert(out.end(), buf, buf + *size);
}

alignas(8) char work[DCL_WORK_AREA_SIZE];

dcl_result run(const uint8_t *data, size_t size, size_t first, int shape, std::vector<uint8_t> &got) {
    in_data = data;
    in_size = size;
    in_pos = 0;
    calls = 0;
    first_limit = first;
    later_shape = shape;
    chunk_state = uint32_t(size);
    ended = read_after_end = false;
    out.clear();
    const dcl_result r = dcl_explode(feed, sink, work);
    if (read_after_end) abort();
    if (int(r) < DCL_OK || int(r) > DCL_BAD_DATA) abort();
    if (r != DCL_OK && r != DCL_BAD_DATA && !out.empty()) abort();
    got.swap(out);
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
