// Truncated input and the shapes in which the input arrives: the decoder
// stops exactly after the last complete token, and decodes the same however
// the reads are cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "dcl/explode.h"
#include "dcl/implode.h"
#include "stream_support.h"

namespace {

// Literals (`literals` in 16 of the tokens) and matches of every length
// class at random legal distances.
StreamWriter random_tokens(unsigned mode, unsigned dict, size_t output, unsigned seed,
                           unsigned literals = 6) {
    std::mt19937 rng(seed);
    StreamWriter w(mode, dict);
    while (w.expected.size() < output) {
        if (rng() % 16 < literals || w.expected.empty()) {
            w.literal(mode ? uint8_t(32 + rng() % 96) : uint8_t(rng()));
            continue;
        }
        const unsigned r = rng() % 10;
        const unsigned len = r < 6 ? 2 + rng() % 9 : r < 9 ? 11 + rng() % 120 : 131 + rng() % 388;
        const size_t reach = std::min<size_t>(w.expected.size(), len == 2 ? 256 : 64u << dict);
        const size_t dist = rng() % 8 == 0 ? reach : 1 + rng() % reach;
        w.match(len, unsigned(dist));
    }
    w.end();
    return w;
}

const Delivery shapes[] = {
    {0, 0, false},   // all at once
    {5, 1, false},   // the shortest first read allowed, then one byte at a time
    {7, 7, false},
    {9, 300, true},  // 1..300 bytes a call
};

// Each cut keeps every token that ends inside it and nothing after.
TEST(Delivery, CutAtEveryByteKeepsTheCompleteTokens) {
    for (unsigned mode : {0u, 1u}) {
        const StreamWriter w = random_tokens(mode, 5, 8000, 7 + mode, 15);
        const Bytes stream = w.finish();
        for (size_t cut = 0; cut <= stream.size(); cut++) {
            const Bytes part(stream.begin(), stream.begin() + long(cut));
            size_t want = 0;
            for (const auto &[end_bit, out_len] : w.token_ends) {
                if (cut >= 2 && end_bit <= 8 * (cut - 2)) want = out_len;
            }
            const int want_result =
                cut <= 4 ? DCL_SHORT_INPUT : cut == stream.size() ? DCL_OK : DCL_BAD_DATA;
            for (const Delivery &how : shapes) {
                SCOPED_TRACE("mode " + std::to_string(mode) + " cut " + std::to_string(cut) +
                             " chunk " + std::to_string(how.chunk));
                const Decoded d = explode_bytes(part, how);
                ASSERT_EQ(d.result, want_result);
                if (want_result == DCL_SHORT_INPUT) continue;
                ASSERT_EQ(d.out.size(), want);
                ASSERT_TRUE(std::equal(d.out.begin(), d.out.end(), w.expected.begin()));
            }
        }
    }
}

// The same for streams over mixed data: the reference encoder's where this
// build has it, ours elsewhere.
TEST(Delivery, ReferenceStreamCutAtEveryByte) {
    Bytes data = read_file("/bin/ls");
    data.resize(std::min<size_t>(data.size(), 2500));
    const std::string text = "some words, some repeated words, and a few more words\n";
    for (int i = 0; i < 40; i++) data.insert(data.end(), text.begin(), text.end());
    for (unsigned type : {0u, 1u}) {
        const Bytes stream = reference_coders
                                 ? ref_implode(data, type, 2048)
                                 : dcl_implode_vector(data.data(), data.size(), dcl_coding(type), 2048,
                                                      DCL_LEVEL_DEFAULT);
        size_t last = 0;
        for (size_t cut = 5; cut < stream.size(); cut++) {
            SCOPED_TRACE("type " + std::to_string(type) + " cut " + std::to_string(cut));
            const Decoded d = explode_bytes(Bytes(stream.begin(), stream.begin() + long(cut)));
            ASSERT_EQ(d.result, DCL_BAD_DATA);
            ASSERT_LE(d.out.size(), data.size());
            ASSERT_TRUE(std::equal(d.out.begin(), d.out.end(), data.begin()));
            ASSERT_GE(d.out.size(), last);
            last = d.out.size();
        }
        EXPECT_EQ(explode_bytes(stream).out, data);
    }
}

// Long outputs: matches cross every 4096-byte boundary and every point where
// the decoder hands a block to the writer.
TEST(Delivery, LongStreamsDecodeTheSameInEveryShape) {
    for (unsigned mode : {0u, 1u}) {
        for (unsigned dict : {4u, 5u, 6u}) {
            const StreamWriter w = random_tokens(mode, dict, 300000, 100 + dict + mode);
            const Bytes stream = w.finish();
            for (const Delivery &how : shapes) {
                SCOPED_TRACE("mode " + std::to_string(mode) + " dict " + std::to_string(dict) +
                             " chunk " + std::to_string(how.chunk));
                const Decoded d = explode_bytes(stream, how);
                EXPECT_EQ(d.result, DCL_OK);
                EXPECT_TRUE(d.out == w.expected);
            }
        }
    }
}

// Only the first read's count decides the short-input result.
TEST(Delivery, FirstReadDecidesShortInput) {
    const Bytes stream = from_hex("00 04 82 24 25 8F 80 7F");
    EXPECT_EQ(explode_bytes(stream, {4, 0, false}).result, DCL_SHORT_INPUT);
    EXPECT_EQ(explode_bytes(stream, {1, 0, false}).result, DCL_SHORT_INPUT);
    const Decoded d = explode_bytes(stream, {5, 1, false});
    EXPECT_EQ(d.result, DCL_OK);
    EXPECT_EQ(std::string(d.out.begin(), d.out.end()), "AIAIAIAIAIAIA");
}

}  // namespace
