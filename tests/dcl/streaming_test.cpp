// The encoder as a stream: the same bytes whatever the input and output
// pieces, output flowing while input is still coming, a refused output
// stopping it, and memory that does not grow with the input.
#include <gtest/gtest.h>


#include <algorithm>
#include <random>

#include "dcl/implode.h"
#include "inputs.h"
#include "platform.h"

namespace {

struct Source {
    const Bytes *data;
    size_t pos = 0;
    std::vector<size_t> sizes; // piece sizes, cycled; 0 in the list = give what is asked
    size_t turn = 0;
};

size_t read_pieces(void *ctx, uint8_t *buf, size_t n) {
    auto &s = *static_cast<Source *>(ctx);
    size_t want = s.sizes[s.turn++ % s.sizes.size()];
    if (want == 0 || want > n) want = n;
    want = std::min(want, s.data->size() - s.pos);
    std::copy_n(s.data->begin() + static_cast<ptrdiff_t>(s.pos), want, buf);
    s.pos += want;
    return want;
}

struct Sink {
    Bytes out;
    size_t calls = 0;
    size_t refuse_at = SIZE_MAX; // the call that returns false
};

bool write_sink(void *ctx, const uint8_t *buf, size_t n) {
    auto &s = *static_cast<Sink *>(ctx);
    if (s.calls++ == s.refuse_at) return false;
    s.out.insert(s.out.end(), buf, buf + n);
    return true;
}

Bytes mixed(size_t n) {
    Bytes b = words(n / 2, 21);
    const Bytes r = random_bytes(n / 4, 22);
    b.insert(b.end(), r.begin(), r.end());
    b.insert(b.end(), n - b.size(), 0x55);
    return b;
}

TEST(Streaming, PieceSizesDoNotChangeTheStream) {
    const Bytes data = mixed(200000);
    const std::vector<std::vector<size_t>> shapes = {{1}, {7, 4093, 1}, {65535, 3}, {0}};
    for (dcl_level level : {DCL_LEVEL_FAST, DCL_LEVEL_DEFAULT, DCL_LEVEL_BEST})
        for (dcl_coding coding : {DCL_CODING_BINARY, DCL_CODING_ASCII}) {
            const Bytes whole = dcl_implode_vector(data.data(), data.size(), coding, 4096, level);
            for (const auto &shape : shapes) {
                SCOPED_TRACE(testing::Message() << "level " << level << " coding " << coding << " first piece " << shape[0]);
                Source src{&data, 0, shape};
                Sink sink;
                ASSERT_EQ(dcl_implode(read_pieces, &src, write_sink, &sink, coding, 4096, level), DCL_ENC_OK);
                EXPECT_TRUE(sink.out == whole);
                EXPECT_EQ(src.pos, data.size());
            }
        }
}

TEST(Streaming, RefusedOutputStopsTheEncoder) {
    const Bytes data = random_bytes(1 << 20, 23);
    for (dcl_level level : {DCL_LEVEL_FAST, DCL_LEVEL_DEFAULT, DCL_LEVEL_BEST}) {
        Source src{&data, 0, {0}};
        Sink sink;
        sink.refuse_at = 1;
        EXPECT_EQ(dcl_implode(read_pieces, &src, write_sink, &sink, DCL_CODING_BINARY, 4096, level),
                  DCL_ENC_OUTPUT);
        EXPECT_EQ(sink.calls, 2u);
        EXPECT_LT(src.pos, data.size() / 4); // it did not go on reading
    }
}

// A generated input of many megabytes, never held anywhere: output must flow
// while input comes, and the peak resident size must not follow the input.
struct Generator {
    uint64_t total, pulled = 0, pushed = 0, worst_lead = 0;
    std::mt19937 rng{24};
};

size_t generate(void *ctx, uint8_t *buf, size_t n) {
    auto &g = *static_cast<Generator *>(ctx);
    n = static_cast<size_t>(std::min<uint64_t>(n, g.total - g.pulled));
    for (size_t i = 0; i < n; ++i) buf[i] = static_cast<uint8_t>(g.rng());
    g.pulled += n;
    return n;
}

bool count_output(void *ctx, const uint8_t *, size_t n) {
    auto &g = *static_cast<Generator *>(ctx);
    g.pushed += n;
    // Random input grows by 1/8 when coded, so output lags input by no more
    // than what the encoder buffers.
    g.worst_lead = std::max(g.worst_lead, g.pulled - std::min(g.pulled, g.pushed));
    return true;
}

long peak_kib() { return peak_memory_kib(); }

TEST(Streaming, MemoryStaysBoundedOverALongInput) {
    for (dcl_level level : {DCL_LEVEL_FAST, DCL_LEVEL_BEST}) {
        const long before = peak_kib();
        Generator g{uint64_t(48) << 20};
        ASSERT_EQ(dcl_implode(generate, &g, count_output, &g, DCL_CODING_BINARY, 4096, level), DCL_ENC_OK);
        EXPECT_EQ(g.pulled, g.total);
        EXPECT_LT(g.worst_lead, uint64_t(512) << 10);
        EXPECT_LT(peak_kib() - before, 16 * 1024);
    }
}

} // namespace
