// libdcl's calls on arbitrary bytes: the first byte picks how the stream
// calls are fed (pieces of 1 to 16 bytes) and the settings of implode; the
// rest is read as a stream and as data. A stream explodes to the same
// result and bytes from a buffer, through pieces and, where it is five bytes
// or more, through the tools' decoder itself; data implodes to the same
// stream from a buffer and through pieces, and that stream explodes back to
// the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dcl.h"
#include "dcl/explode.h"

namespace {

struct pieces {
    const uint8_t *at;
    size_t left, most;
};

size_t read_pieces(void *ctx, void *buf, size_t size) {
    pieces *in = static_cast<pieces *>(ctx);
    size_t n = size < in->most ? size : in->most;
    if (n > in->left) n = in->left;
    if (n) memcpy(buf, in->at, n);
    in->at += n;
    in->left -= n;
    return n;
}

int append(void *ctx, const void *buf, size_t size) {
    auto *out = static_cast<std::vector<uint8_t> *>(ctx);
    out->insert(out->end(), static_cast<const uint8_t *>(buf), static_cast<const uint8_t *>(buf) + size);
    return 0;
}

struct whole {
    const uint8_t *at;
    size_t left;
    std::vector<uint8_t> out;
};

unsigned feed(char *buf, unsigned short *size, void *ctx) {
    whole *w = static_cast<whole *>(ctx);
    size_t n = *size < w->left ? *size : w->left;
    if (n) memcpy(buf, w->at, n);
    w->at += n;
    w->left -= n;
    return unsigned(n);
}

void sink(char *buf, unsigned short *size, void *ctx) {
    auto &out = static_cast<whole *>(ctx)->out;
    out.insert(out.end(), buf, buf + *size);
}

alignas(8) char work[DCL_WORK_AREA_SIZE];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const size_t most = 1 + data[0] % 16;
    const auto level = static_cast<dcl_level>((data[0] / 16) % 3);
    const auto coding = static_cast<dcl_coding>((data[0] / 48) % 2);
    const uint8_t *bytes = data + 1;
    const size_t n = size - 1;

    // Room for what a stream of the fuzzer's lengths decodes to (a token of
    // 22 bits gives 518 bytes at most); a longer one is left alone.
    static std::vector<uint8_t> room(4u << 20);
    size_t len = 0;
    const dcl_result by_buffer = dcl_explode_buffer(bytes, n, room.data(), room.size(), &len);
    if (by_buffer == DCL_NO_ROOM) return 0;
    pieces in{bytes, n, most};
    std::vector<uint8_t> by_pieces;
    if (dcl_explode_stream(read_pieces, &in, append, &by_pieces) != by_buffer) abort();
    if (by_pieces.size() != len || (len && memcmp(by_pieces.data(), room.data(), len) != 0)) abort();
    if (n >= DCL_SHORTEST_READ) {
        whole w{bytes, n, {}};
        if (dcl_explode(feed, sink, work, &w) != by_buffer || w.out != by_pieces) abort();
    }

    std::vector<uint8_t> stream(dcl_implode_bound(n));
    if (dcl_implode_buffer(bytes, n, stream.data(), stream.size(), &len, coding, DCL_DICT_2K, level) != DCL_OK) abort();
    stream.resize(len);
    pieces data_in{bytes, n, most};
    std::vector<uint8_t> streamed;
    if (dcl_implode_stream(read_pieces, &data_in, append, &streamed, coding, DCL_DICT_2K, level) != DCL_OK ||
        streamed != stream)
        abort();
    std::vector<uint8_t> back(n);
    if (dcl_explode_buffer(stream.data(), stream.size(), back.data(), back.size(), &len) != DCL_OK || len != n ||
        (n && memcmp(back.data(), bytes, n) != 0))
        abort();
    return 0;
}
