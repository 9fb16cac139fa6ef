// A stream compressed in pieces, each with the input before it as history,
// joined bit to bit: it decodes with our decoder and StormLib's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>

#include "dcl/implode.h"
#include "inputs.h"
#include "oracles.h"
#include "stream_check.h"

namespace {

// Bits count from the lowest bit of each byte: bit 10 is bit 2 of byte 1.
bool bit_at(const Bytes &b, uint64_t i) { return (b[i / 8] >> (i % 8)) & 1; }

TEST(JoinBits, EveryOffsetKeepsEveryBit) {
    const Bytes a = random_bytes(3, 1), b = random_bytes(5, 2);
    for (uint64_t abits = 0; abits <= 24; ++abits) {
        // A step of 3 shares no factor with 8, so the piece lengths 0, 3, 6 ... 39 end at every
        // bit position of a byte.
        for (uint64_t bbits = 0; bbits <= 40; bbits += 3) {
            SCOPED_TRACE(std::to_string(abits) + " + " + std::to_string(bbits));
            Bytes stream(a.begin(), a.begin() + (abits + 7) / 8), piece(b.begin(), b.begin() + (bbits + 7) / 8);
            // Zero padding, as the encoder writes it.
            if (abits % 8) stream.back() &= uint8_t((1u << (abits % 8)) - 1);
            // For 9 bits the piece has two bytes and the mask is 0x01, which keeps the one valid
            // bit of the second.
            if (bbits % 8) piece.back() &= uint8_t((1u << (bbits % 8)) - 1);
            uint64_t bits = abits;
            dcl_join_bits(&stream, &bits, piece.data(), bbits);
            ASSERT_EQ(bits, abits + bbits);
            ASSERT_EQ(stream.size(), (abits + bbits + 7) / 8);
            for (uint64_t i = 0; i < abits; ++i) ASSERT_EQ(bit_at(stream, i), bit_at(a, i)) << i;
            for (uint64_t i = 0; i < bbits; ++i) ASSERT_EQ(bit_at(stream, abits + i), bit_at(b, i)) << i;
            // The unused bits of the last byte must be zero too, since a further join would start
            // inside that byte.
            for (uint64_t i = abits + bbits; i < stream.size() * 8; ++i) ASSERT_FALSE(bit_at(stream, i)) << i;
        }
    }
}

// The input compressed in pieces of `size` bytes and joined, the tokens of
// both codings written in coding c (both when -1; *other gets the ASCII
// stream then).
Bytes in_pieces(const Bytes &in, size_t size, int c, unsigned dict, dcl_level level, Bytes *other) {
    Bytes joined[2];
    uint64_t joined_bits[2] = {0, 0};
    size_t at = 0;
    // The body runs once even for empty input, which then goes in as a single piece that is both
    // first and last.
    do {
        const size_t n = std::min(size, in.size() - at);
        // The history is capped at the largest dictionary, 4096 bytes, whichever dictionary is in
        // use. With pieces of 1000 bytes, the one at 3000 gets 3000 bytes of history and the one
        // at 5000 gets 4096, starting at 904.
        const size_t before = std::min<size_t>(at, 4096);
        // The pointer goes to the start of the history, not of the piece; the new bytes come
        // separately, through src below. The flags mark the first and the last piece.
        const dcl_piece piece{in.data() + at - before, before, at == 0, at + n == in.size()};
        Bytes out[2];
        dcl_out_fn fns[2] = {append_to_bytes, append_to_bytes};
        // A null output function leaves that coding out: c = 0 clears entry 1, the ASCII one. The
        // coding argument below stays -1 in either case.
        if (c >= 0) fns[1 - c] = nullptr;
        void *const ctxs[2] = {&out[0], &out[1]};
        uint64_t bits[2] = {0, 0};
        memory_source src{in.data() + at, n};
        EXPECT_EQ(dcl_implode_piece(read_memory_source, &src, fns, ctxs, -1, dict, level, piece, bits), DCL_ENC_OK);
        // Pieces are joined by their bit counts, not their byte sizes, because a piece may end in
        // the middle of a byte.
        for (int k = 0; k < 2; ++k) dcl_join_bits(&joined[k], &joined_bits[k], out[k].data(), bits[k]);
        at += n;
    } while (at < in.size());
    if (other) *other = joined[1];
    return joined[c < 0 ? 0 : c];
}

using Combo = std::tuple<dcl_level, unsigned>;

class Pieces : public ::testing::TestWithParam<Combo> {};

TEST_P(Pieces, JoinedPiecesDecodeToTheInput) {
    const auto [level, dict] = GetParam();
    for (const Input &in : all_inputs()) {
        // With 1000 the history can span five earlier pieces; with 4097 the piece just before
        // supplies all of it. With 65869 the shorter inputs fit in one piece, so the joined stream
        // is that piece alone.
        for (size_t size : {size_t(1000), size_t(4097), size_t(65536 + 333)}) {
            SCOPED_TRACE(in.name + " in pieces of " + std::to_string(size));
            Bytes ascii;
            const Bytes binary = in_pieces(in.data, size, -1, dict, level, &ascii);
            const Bytes streams[2] = {binary, ascii};
            for (int c = 0; c < 2; ++c) {
                SCOPED_TRACE(c == 0 ? "binary" : "ascii");
                const StreamReport rep = check_stream(streams[c], c, dict);
                // Checked before the output, so that a malformed stream shows its error text
                // rather than just a mismatch.
                ASSERT_EQ(rep.error, "");
                ASSERT_TRUE(rep.out == in.data);
                if (reference_coders) {
                    const auto storm = storm_decode(streams[c]);
                    ASSERT_TRUE(storm.has_value());
                    EXPECT_TRUE(*storm == in.data);
                }
                // One coding alone: the same stream.
                EXPECT_TRUE(in_pieces(in.data, size, c, dict, level, nullptr) == streams[c]);
            }
        }
    }
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique
// within the suite.
std::string combo_name(const ::testing::TestParamInfo<Combo> &info) {
    return level_and_dictionary(std::get<0>(info.param), std::get<1>(info.param));
}

// Three levels by three dictionary sizes make nine runs over the whole input table.
INSTANTIATE_TEST_SUITE_P(AllSettings, Pieces,
                         ::testing::Combine(::testing::Values(DCL_LEVEL_FAST, DCL_LEVEL_DEFAULT,
                                                              DCL_LEVEL_BEST),
                                            ::testing::Values(1024u, 2048u, 4096u)),
                         combo_name);

} // namespace
