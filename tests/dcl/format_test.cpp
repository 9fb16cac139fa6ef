// Exact bytes the encoder must produce, the limits it must reach without
// crossing, and arguments it refuses.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dcl/implode.h"
#include "inputs.h"

namespace {

const dcl_level LEVELS[] = {DCL_LEVEL_FAST, DCL_LEVEL_DEFAULT, DCL_LEVEL_BEST};
const dcl_coding CODINGS[] = {DCL_CODING_BINARY, DCL_CODING_ASCII};
const unsigned DICTS[] = {1024, 2048, 4096};

Bytes encode(const Bytes &data, dcl_coding coding, unsigned dict, dcl_level level) {
    return dcl_implode_vector(data.data(), data.size(), coding, dict, level);
}

TEST(Format, EmptyInputIsHeaderAndEndCode) {
    for (dcl_level level : LEVELS)
        for (dcl_coding coding : CODINGS)
            for (unsigned dict : DICTS) {
                // The second header byte is the k for which 64 << k gives the dictionary size: 64
                // << 4 is 1024, 64 << 6 is 4096.
                const uint8_t k = dict == 1024 ? 4 : dict == 2048 ? 5 : 6;
                // The end code's 16 bits follow the two header bytes directly. The handmade tests
                // expect DCL_SHORT_INPUT for a stream of four bytes, so this case compares the
                // bytes instead of decoding them back.
                EXPECT_EQ(encode({}, coding, dict, level),
                          (Bytes{static_cast<uint8_t>(coding), k, 0x01, 0xFF}));
            }
}

TEST(Format, KnownStreamsBitForBit) {
    const Bytes aiai = {'A', 'I', 'A', 'I', 'A', 'I', 'A', 'I', 'A', 'I', 'A', 'I', 'A'};
    for (dcl_level level : LEVELS) {
        EXPECT_EQ(encode(aiai, DCL_CODING_BINARY, 1024, level),
                  (Bytes{0x00, 0x04, 0x82, 0x24, 0x25, 0x8F, 0x80, 0x7F}));
        EXPECT_EQ(encode(aiai, DCL_CODING_ASCII, 4096, level),
                  (Bytes{0x01, 0x06, 0x62, 0x41, 0xF2, 0x20, 0xE0, 0x1F}));
    }
}

// The encoder reaches the full dictionary, and a length-2 match the full 256
// bytes, but not one byte more.
TEST(Format, MatchesReachExactlyToTheLimits) {
    for (dcl_level level : LEVELS)
        for (dcl_coding coding : CODINGS)
            for (unsigned dict : DICTS) {
                SCOPED_TRACE(testing::Message() << "level " << level << " coding " << coding << " dict " << dict);
                const StreamReport at = check_stream(encode(repeated_block(dict, 3, 7), coding, dict, level), coding, dict);
                ASSERT_EQ(at.error, "");
                EXPECT_EQ(at.max_dist, dict);
                const StreamReport past = check_stream(encode(repeated_block(dict + 1, 3, 7), coding, dict, level), coding, dict);
                ASSERT_EQ(past.error, "");
                EXPECT_LE(past.max_dist, dict);
                EXPECT_LT(past.matches, 100u); // only chance matches, none of the repeats
            }
    for (dcl_level level : LEVELS) {
        // In binary coding a length-2 match always beats two 9-bit literals.
        const StreamReport at = check_stream(encode(pairs_at(256, 6000, 5), DCL_CODING_BINARY, 4096, level), 0, 4096);
        ASSERT_EQ(at.error, "");
        EXPECT_EQ(at.max_len2_dist, 256u);
        // One byte further back, the planted pairs are out of reach for length 2. Chance pairs
        // nearer by may still be used, so only the upper limit is checked.
        const StreamReport past = check_stream(encode(pairs_at(257, 6000, 5), DCL_CODING_BINARY, 4096, level), 0, 4096);
        ASSERT_EQ(past.error, "");
        EXPECT_LE(past.max_len2_dist, 256u);
    }
}

TEST(Format, LongRunsUseTheLongestLength) {
    for (dcl_level level : LEVELS) {
        // After one literal 4999 bytes remain: nine matches of 518 cover 4662 and a tenth the
        // other 337. The limit of 11 leaves room for one more.
        const StreamReport r = check_stream(encode(Bytes(5000, 'z'), DCL_CODING_BINARY, 4096, level), 0, 4096);
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.max_len, 518u);
        EXPECT_LE(r.matches, 11u);
    }
}

size_t no_input(void *, uint8_t *, size_t) { return 0; }
bool refuse_output(void *ctx, const uint8_t *, size_t) {
    ++*static_cast<int *>(ctx);
    return false;
}

TEST(Format, RefusesSettingsOutOfRange) {
    // Coding and level are plain ints so that the table can hold values outside the enums; they
    // are cast at the call.
    struct Bad {
        int coding;
        unsigned dict;
        int level;
    };
    // Each entry breaks just one setting. 4095 lies between accepted sizes, so comparing against
    // the smallest and largest would not be enough to refuse it.
    for (const Bad b : {Bad{2, 4096, 1}, Bad{-1, 4096, 1}, Bad{0, 512, 1}, Bad{0, 8192, 1},
                        Bad{0, 4095, 1}, Bad{1, 0, 1}, Bad{0, 4096, 3}, Bad{0, 4096, -1}}) {
        int calls = 0;
        EXPECT_EQ(dcl_implode(no_input, nullptr, refuse_output, &calls, dcl_coding(b.coding), b.dict,
                              dcl_level(b.level)),
                  DCL_ENC_BAD_PARAM);
        // The refusal has to come before any output: even a header written first would be counted
        // here.
        EXPECT_EQ(calls, 0);
    }
}

TEST(Format, EachResultHasItsOwnWords) {
    std::set<std::string> seen;
    for (dcl_encode_result r : {DCL_ENC_OK, DCL_ENC_BAD_PARAM, DCL_ENC_OUTPUT}) {
        const std::string words = dcl_encode_result_words(r);
        EXPECT_FALSE(words.empty()) << r;
        // insert gives false when the same words are already in the set. A new result code must be
        // added to the list above to be covered.
        EXPECT_TRUE(seen.insert(words).second) << words;
    }
}

} // namespace
