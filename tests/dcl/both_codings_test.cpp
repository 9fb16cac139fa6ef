// One parse written in both literal codings: each stream is valid in its
// coding and decodes back, and writing one coding alone gives the same
// bytes, which pack relies on when it writes a large entry again.
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "dcl/implode.h"
#include "inputs.h"
#include "oracles.h"
#include "stream_check.h"

namespace {

// Streams of the codings in `which` (both when -1).
std::pair<Bytes, Bytes> both(const Bytes &in, int which, unsigned dict, dcl_level level) {
    Bytes out[2];
    dcl_out_fn fns[2] = {append_to_bytes, append_to_bytes};
    void *ctxs[2] = {&out[0], &out[1]};
    if (which >= 0) fns[1 - which] = nullptr;
    memory_source src{in.data(), in.size()};
    EXPECT_EQ(dcl_implode_both(read_memory_source, &src, fns, ctxs, dict, level), DCL_ENC_OK);
    return {out[0], out[1]};
}

using Combo = std::tuple<dcl_level, unsigned>;

class BothCodings : public ::testing::TestWithParam<Combo> {};

TEST_P(BothCodings, EachStreamDecodesAndOneCodingAloneIsTheSame) {
    const auto [level, dict] = GetParam();
    for (const Input &in : all_inputs()) {
        SCOPED_TRACE(in.name);
        const auto [bin, ascii] = both(in.data, -1, dict, level);
        const Bytes streams[2] = {bin, ascii};
        for (int c = 0; c < 2; ++c) {
            SCOPED_TRACE(c == 0 ? "binary" : "ascii");
            const StreamReport rep = check_stream(streams[c], dcl_coding(c), dict);
            ASSERT_EQ(rep.error, "");
            ASSERT_TRUE(rep.out == in.data);
            if (reference_coders) {
                const auto storm = storm_decode(streams[c]);
                ASSERT_TRUE(storm.has_value());
                EXPECT_TRUE(*storm == in.data);
            }
            const auto alone = both(in.data, c, dict, level);
            EXPECT_TRUE((c == 0 ? alone.first : alone.second) == streams[c]);
            EXPECT_TRUE((c == 0 ? alone.second : alone.first).empty());
        }
    }
}

std::string combo_name(const ::testing::TestParamInfo<Combo> &info) {
    return level_and_dictionary(std::get<0>(info.param), std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(AllSettings, BothCodings,
                         ::testing::Combine(::testing::Values(DCL_LEVEL_FAST, DCL_LEVEL_DEFAULT,
                                                              DCL_LEVEL_BEST),
                                            ::testing::Values(1024u, 2048u, 4096u)),
                         combo_name);

} // namespace
