// Compresses arbitrary bytes and decodes them again with our decoder: the
// result must be the input. The first byte picks the level, the coding and
// the dictionary size; the rest is the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dcl/explode.h"
#include "dcl/implode.h"

namespace {

struct pipe {
    const std::vector<uint8_t> *stream;
    size_t pos;
    std::vector<uint8_t> decoded;
};

unsigned feed(char *buf, unsigned short *size, void *ctx) {
    pipe &p = *static_cast<pipe *>(ctx);
    size_t n = *size;
    if (p.stream->size() - p.pos < n) n = p.stream->size() - p.pos;
    if (n > 0) memcpy(buf, p.stream->data() + p.pos, n);
    p.pos += n;
    return unsigned(n);
}

void sink(char *buf, unsigned short *size, void *ctx) {
    std::vector<uint8_t> &decoded = static_cast<pipe *>(ctx)->decoded;
    decoded.insert(decoded.end(), buf, buf + *size);
}

alignas(8) char work[DCL_WORK_AREA_SIZE];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    static const unsigned dicts[] = {1024, 2048, 4096};
    const auto level = static_cast<dcl_level>(data[0] % 3);
    const auto coding = static_cast<dcl_coding>((data[0] / 3) % 2);
    const unsigned dict = dicts[(data[0] / 6) % 3];
    std::vector<uint8_t> s = dcl_implode_vector(data + 1, size - 1, coding, dict, level);
    if (s.size() < 4) abort();
    // The decoder wants more than 4 bytes in its first read; a byte after the
    // end code is ignored.
    s.push_back(0);
    pipe p{&s, 0, {}};
    if (dcl_explode(feed, sink, work, &p) != DCL_OK) abort();
    if (p.decoded.size() != size - 1 || (size > 1 && memcmp(p.decoded.data(), data + 1, size - 1) != 0))
        abort();
    return 0;
}
