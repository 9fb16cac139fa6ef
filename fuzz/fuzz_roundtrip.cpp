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

const std::vector<uint8_t> *stream;
size_t stream_pos;
std::vector<uint8_t> decoded;

unsigned feed(char *buf, unsigned short *size) {
    size_t n = *size;
    if (stream->size() - stream_pos < n) n = stream->size() - stream_pos;
    if (n > 0) memcpy(buf, stream->data() + stream_pos, n);
    stream_pos += n;
    return unsigned(n);
}

void sink(char *buf, unsigned short *size) { decoded.insert(decoded.end(), buf, buf + *size); }

alignas(8) char work[DCL_WORK_AREA_SIZE];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    static const unsigned dicts[] = {1024, 2048, 4096};
    const auto level = static_cast<dcl_level>(data[0] % 3);
    const auto coding = static_cast<dcl_coding>((data[0] / 3) % 2);
    const unsigned dict = dicts[(data[0] / 6) % 3];
    std::vector<uint8_t> s = dcl_implode_buffer(data + 1, size - 1, coding, dict, level);
    if (s.size() < 4) abort();
    // The decoder wants more than 4 bytes in its first read; a byte after the
    // end code is ignored.
    s.push_back(0);
    stream = &s;
    stream_pos = 0;
    decoded.clear();
    if (dcl_explode(feed, sink, work) != DCL_OK) abort();
    if (decoded.size() != size - 1 || (size > 1 && memcmp(decoded.data(), data + 1, size - 1) != 0))
        abort();
    return 0;
}
