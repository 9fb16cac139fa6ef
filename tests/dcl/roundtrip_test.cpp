// Every input at every level, coding and dictionary size: the stream keeps
// to the limits and decodes to the input with every decoder at hand.
#include <gtest/gtest.h>

#include <tuple>

#include "dcl/implode.h"
#include "inputs.h"
#include "oracles.h"

namespace {

using Combo = std::tuple<dcl_level, dcl_coding, unsigned>; // level, coding, dictionary size

class RoundTrip : public ::testing::TestWithParam<Combo> {};

TEST_P(RoundTrip, EveryInputDecodesBack) {
    const auto [level, coding, dict] = GetParam();
    for (const Input &in : all_inputs()) {
        SCOPED_TRACE(in.name);
        const Bytes s = dcl_implode_vector(in.data.data(), in.data.size(), coding, dict, level);
        const StreamReport rep = check_stream(s, coding, dict);
        // A failed ASSERT leaves the test body, so the inputs after this one go untried for the
        // combination.
        ASSERT_EQ(rep.error, "");
        ASSERT_TRUE(rep.out == in.data);

        if (reference_coders) {
            const auto storm = storm_decode(s);
            // Must be an ASSERT: going on to dereference an empty optional would be undefined
            // behaviour.
            ASSERT_TRUE(storm.has_value());
            EXPECT_TRUE(*storm == in.data);
        }
        if (reference_coders && coding == DCL_CODING_BINARY) {
            const auto dyn = dynamite_decode(s);
            ASSERT_TRUE(dyn.has_value());
            EXPECT_TRUE(*dyn == in.data);
        }
        // Needs no reference coders, so this decoder and check_stream judge the stream even where
        // those are absent.
        const auto back = ours_decode(s);
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(*back == in.data);
    }
}

// Builds names such as best_ascii_4096: gtest wants them unique and made of letters, digits and
// underscores. The level's numeric value indexes the list, so its order must follow dcl_level.
std::string combo_name(const ::testing::TestParamInfo<Combo> &info) {
    static const char *levels[] = {"fast", "default", "best"};
    return std::string(levels[std::get<0>(info.param)]) +
           (std::get<1>(info.param) == DCL_CODING_ASCII ? "_ascii_" : "_binary_") +
           std::to_string(std::get<2>(info.param));
}

// 3 levels, 2 codings and 3 dictionary sizes make 18 tests, each going through all the inputs.
INSTANTIATE_TEST_SUITE_P(AllSettings, RoundTrip,
                         ::testing::Combine(::testing::Values(DCL_LEVEL_FAST, DCL_LEVEL_DEFAULT,
                                                              DCL_LEVEL_BEST),
                                            ::testing::Values(DCL_CODING_BINARY, DCL_CODING_ASCII),
                                            ::testing::Values(1024u, 2048u, 4096u)),
                         combo_name);

} // namespace
