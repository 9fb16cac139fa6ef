// libdcl through its header alone, linked as the shared library: buffers
// and streams give the same bytes as the encoder the tools use, streams in
// small pieces the same as whole buffers, and each way of failing its own
// result and words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "dcl.h"
#include "dcl/implode.h"
#include "made_bytes.h"

namespace {

const dcl_level LEVELS[] = {DCL_LEVEL_FAST, DCL_LEVEL_DEFAULT, DCL_LEVEL_BEST};
const dcl_coding CODINGS[] = {DCL_CODING_BINARY, DCL_CODING_ASCII};
const unsigned DICTS[] = {DCL_DICT_1K, DCL_DICT_2K, DCL_DICT_4K};

// Input handed out in pieces of 1 to `most` bytes, then the end; fails once
// `fail_after` bytes are out, when that is set.
struct pieces_in {
    const Bytes *data;
    size_t at = 0;
    size_t most = 1;
    size_t turn = 0;
    size_t fail_after = SIZE_MAX;
    size_t calls_after_end = 0;
    bool ended = false;
};

size_t read_pieces(void *ctx, void *buf, size_t size) {
    pieces_in *in = static_cast<pieces_in *>(ctx);
    if (in->ended) ++in->calls_after_end;
    if (in->at >= in->fail_after) return DCL_READ_ERROR;
    size_t n = 1 + (in->turn++ * 7) % in->most;  // a shifting pattern of sizes
    n = std::min({n, size, in->data->size() - in->at, in->fail_after - in->at});
    if (n == 0) in->ended = true;
    memcpy(buf, in->data->data() + in->at, n);
    in->at += n;
    return n;
}

// Output gathered; refuses every write once `refuse_after` bytes are in.
struct gathered_out {
    Bytes bytes;
    size_t refuse_after = SIZE_MAX;
    size_t writes_after_refusal = 0;
    bool refused = false;
};

int write_gathered(void *ctx, const void *buf, size_t size) {
    gathered_out *out = static_cast<gathered_out *>(ctx);
    EXPECT_NE(size, 0u);
    if (out->refused) ++out->writes_after_refusal;
    if (out->bytes.size() + size > out->refuse_after) {
        out->refused = true;
        return 1;
    }
    const uint8_t *p = static_cast<const uint8_t *>(buf);
    out->bytes.insert(out->bytes.end(), p, p + size);
    return 0;
}

Bytes implode_whole(const Bytes &data, dcl_coding coding, unsigned dict, dcl_level level) {
    Bytes out(dcl_implode_bound(data.size()));
    size_t len = 0;
    EXPECT_EQ(dcl_implode_buffer(data.data(), data.size(), out.data(), out.size(), &len, coding, dict, level), DCL_OK);
    out.resize(len);
    return out;
}

struct named_data {
    const char *name;
    Bytes data;
};

const std::vector<named_data> &table() {
    static const std::vector<named_data> t = {
        {"one byte", Bytes{'x'}},
        {"text", words(20000, 3)},
        {"random", random_bytes(70000, 5)},  // past the encoder's first window of input
        {"one byte repeated", Bytes(3000, 'a')},
    };
    return t;
}

// Buffers and streams in pieces of every shape give one stream, the one the
// tools' encoder writes, and it decodes to the data again both ways.
TEST(Library, BuffersAndStreamsInPiecesGiveTheSameBytes) {
    for (const named_data &d : table())
        for (dcl_coding coding : CODINGS)
            for (unsigned dict : DICTS)
                for (dcl_level level : LEVELS) {
                    SCOPED_TRACE(testing::Message() << d.name << " coding " << coding << " dict " << dict << " level "
                                                    << level);
                    const Bytes stream = implode_whole(d.data, coding, dict, level);
                    EXPECT_EQ(stream, dcl_implode_vector(d.data.data(), d.data.size(), coding, dict, level));
                    for (size_t most : {1u, 5u, 4099u}) {
                        pieces_in in{&d.data};
                        in.most = most;
                        gathered_out out;
                        ASSERT_EQ(dcl_implode_stream(read_pieces, &in, write_gathered, &out, coding, dict, level),
                                  DCL_OK);
                        EXPECT_EQ(out.bytes, stream);

                        pieces_in back{&stream};
                        back.most = most;
                        gathered_out data;
                        ASSERT_EQ(dcl_explode_stream(read_pieces, &back, write_gathered, &data), DCL_OK);
                        EXPECT_EQ(data.bytes, d.data);
                        EXPECT_EQ(back.calls_after_end, 0u);
                    }
                    Bytes whole(d.data.size());
                    size_t len = 1;
                    ASSERT_EQ(dcl_explode_buffer(stream.data(), stream.size(), whole.data(), whole.size(), &len),
                              DCL_OK);
                    EXPECT_EQ(len, d.data.size());
                    EXPECT_EQ(whole, d.data);
                }
}

// No data is the four bytes of header and end code and a byte of padding,
// which the first decoders need; the four alone decode too.
TEST(Library, EmptyDataIsFiveBytesAndFourDecode) {
    for (dcl_coding coding : CODINGS)
        for (unsigned dict : DICTS) {
            const uint8_t k = dict == 1024 ? 4 : dict == 2048 ? 5 : 6;
            const Bytes stream = implode_whole({}, coding, dict, DCL_LEVEL_DEFAULT);
            EXPECT_EQ(stream, (Bytes{static_cast<uint8_t>(coding), k, 0x01, 0xFF, 0x00}));
            for (size_t n : {stream.size(), stream.size() - 1}) {
                size_t len = 1;
                EXPECT_EQ(dcl_explode_buffer(stream.data(), n, nullptr, 0, &len), DCL_OK) << n;
                EXPECT_EQ(len, 0u);
            }
        }
}

// The results of streams that are not whole, and of room that is short by
// one byte.
TEST(Library, BadStreamsAndShortRoomHaveTheirResults) {
    const Bytes data = words(5000, 9);
    const Bytes stream = implode_whole(data, DCL_CODING_ASCII, 4096, DCL_LEVEL_DEFAULT);
    struct {
        const char *name;
        Bytes stream;
        dcl_result want;
    } cases[] = {
        {"nothing", {}, DCL_SHORT_INPUT},
        {"three bytes", {0x01, 0x06, 0x01}, DCL_SHORT_INPUT},
        {"dictionary byte 7", {0x00, 0x07, 0x01, 0xFF, 0x00}, DCL_BAD_DICT},
        {"coding byte 2", {0x02, 0x06, 0x01, 0xFF, 0x00}, DCL_BAD_MODE},
        {"cut before its end", Bytes(stream.begin(), stream.end() - 3), DCL_BAD_DATA},
        {"a copy before the first byte", {0x00, 0x04, 0x01, 0x00, 0x00, 0x00}, DCL_BAD_DATA},
    };
    for (const auto &c : cases) {
        Bytes out(10000);
        size_t len = 0;
        EXPECT_EQ(dcl_explode_buffer(c.stream.data(), c.stream.size(), out.data(), out.size(), &len), c.want)
            << c.name;
    }
    Bytes out(data.size() - 1);
    size_t len = 0;
    EXPECT_EQ(dcl_explode_buffer(stream.data(), stream.size(), out.data(), out.size(), &len), DCL_NO_ROOM);
    EXPECT_EQ(len, out.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), data.begin()));
    Bytes small(stream.size() - 1);
    EXPECT_EQ(dcl_implode_buffer(data.data(), data.size(), small.data(), small.size(), &len, DCL_CODING_ASCII, 4096,
                                 DCL_LEVEL_DEFAULT),
              DCL_NO_ROOM);
}

TEST(Library, SettingsOutOfRangeAndNullPointersAreRefused) {
    const uint8_t data[] = {1, 2, 3};
    uint8_t out[64];
    size_t len = 0;
    EXPECT_EQ(dcl_implode_buffer(data, 3, out, sizeof out, &len, DCL_CODING_BINARY, 3000, DCL_LEVEL_FAST), DCL_BAD_PARAM);
    EXPECT_EQ(dcl_implode_buffer(data, 3, out, sizeof out, &len, dcl_coding(2), 1024, DCL_LEVEL_FAST), DCL_BAD_PARAM);
    EXPECT_EQ(dcl_implode_buffer(data, 3, out, sizeof out, &len, DCL_CODING_BINARY, 1024, dcl_level(3)), DCL_BAD_PARAM);
    EXPECT_EQ(dcl_implode_buffer(data, 3, out, sizeof out, nullptr, DCL_CODING_BINARY, 1024, DCL_LEVEL_FAST),
              DCL_BAD_PARAM);
    EXPECT_EQ(dcl_implode_buffer(nullptr, 3, out, sizeof out, &len, DCL_CODING_BINARY, 1024, DCL_LEVEL_FAST),
              DCL_BAD_PARAM);
    EXPECT_EQ(dcl_explode_buffer(data, 3, nullptr, 10, &len), DCL_BAD_PARAM);
    EXPECT_EQ(dcl_explode_stream(nullptr, nullptr, write_gathered, nullptr), DCL_BAD_PARAM);
    EXPECT_EQ(dcl_implode_stream(read_pieces, nullptr, nullptr, nullptr, DCL_CODING_BINARY, 1024, DCL_LEVEL_FAST),
              DCL_BAD_PARAM);
}

// A failed read or a refused write ends the call with its own result: the
// write function is not called again after it refused, and after a failed
// read the rest of the stream is never handed on as if the input had ended.
TEST(Library, AFailedReadOrWriteStopsTheCall) {
    const Bytes data = random_bytes(200000, 11);
    const Bytes stream = implode_whole(data, DCL_CODING_BINARY, 4096, DCL_LEVEL_FAST);
    for (size_t at : {0u, 3u, 10000u, 150000u}) {
        SCOPED_TRACE(at);
        pieces_in in{&data};
        in.most = 3000;
        in.fail_after = at;
        gathered_out out;
        EXPECT_EQ(dcl_implode_stream(read_pieces, &in, write_gathered, &out, DCL_CODING_BINARY, 4096, DCL_LEVEL_FAST),
                  DCL_READ_FAILED);
        EXPECT_LT(out.bytes.size(), stream.size());
        EXPECT_TRUE(std::equal(out.bytes.begin(), out.bytes.end(), stream.begin()));

        pieces_in back{&stream};
        back.most = 3000;
        back.fail_after = at;
        gathered_out decoded;
        EXPECT_EQ(dcl_explode_stream(read_pieces, &back, write_gathered, &decoded), DCL_READ_FAILED);

        gathered_out refusing;
        refusing.refuse_after = at;
        pieces_in again{&data};
        again.most = 3000;
        EXPECT_EQ(dcl_implode_stream(read_pieces, &again, write_gathered, &refusing, DCL_CODING_BINARY, 4096,
                                     DCL_LEVEL_FAST),
                  DCL_WRITE_FAILED);
        EXPECT_EQ(refusing.writes_after_refusal, 0u);
        gathered_out refusing_data;
        refusing_data.refuse_after = at;
        pieces_in stream_in{&stream};
        stream_in.most = 3000;
        EXPECT_EQ(dcl_explode_stream(read_pieces, &stream_in, write_gathered, &refusing_data), DCL_WRITE_FAILED);
        EXPECT_EQ(refusing_data.writes_after_refusal, 0u);
    }
}

// The bound holds for what costs most, random bytes as ASCII literals.
TEST(Library, TheBoundHoldsAndSaysWhenItCannot) {
    EXPECT_EQ(dcl_implode_bound(0), 5u);
    for (size_t n : {1u, 2u, 100u, 70000u}) {
        const Bytes data = random_bytes(n, 13);
        for (dcl_level level : LEVELS) {
            const Bytes stream = dcl_implode_vector(data.data(), data.size(), DCL_CODING_ASCII, 1024, level);
            EXPECT_LE(stream.size(), dcl_implode_bound(n)) << n;
        }
    }
    EXPECT_EQ(dcl_implode_bound(SIZE_MAX / 2), 0u);
}

TEST(Library, EveryResultHasWordsOfItsOwn) {
    std::set<std::string> seen;
    for (int r = DCL_OK; r <= DCL_NO_MEMORY; ++r) {
        const std::string words = dcl_result_words(dcl_result(r));
        EXPECT_FALSE(words.empty()) << r;
        EXPECT_TRUE(seen.insert(words).second) << words;
    }
    EXPECT_NE(dcl_result_words(dcl_result(99)), nullptr);
}

TEST(Library, TheVersionIsTheHeaders) {
    EXPECT_STREQ(dcl_version(), DCL_VERSION_STRING);
    char made[64];
    snprintf(made, sizeof made, "%d.%d.%d", DCL_VERSION_MAJOR, DCL_VERSION_MINOR, DCL_VERSION_PATCH);
    EXPECT_STREQ(dcl_version(), made);
    EXPECT_GE(DCL_ABI_VERSION, 1);
}

}  // namespace
