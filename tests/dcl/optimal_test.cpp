// The best level finds the cheapest stream there is: on inputs without long
// matches its size equals that of a shortest path over every literal and
// every legal match at every distance.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "dcl/implode.h"
#include "inputs.h"
#include "oracles.h"

namespace {

size_t optimum_bytes(const Bytes &d, dcl_coding coding, unsigned dict) {
    const size_t n = d.size();
    std::vector<uint64_t> best(n + 1, UINT64_MAX);
    best[0] = 0;
    for (size_t i = 0; i < n; ++i) {
        best[i + 1] = std::min(best[i + 1], best[i] + literal_bits(coding, d[i]));
        for (size_t dist = 1; dist <= std::min<size_t>(dict, i); ++dist) {
            size_t len = 0;
            while (len < 518 && i + len < n && d[i + len] == d[i + len - dist]) ++len;
            for (size_t l = 2; l <= len; ++l) {
                if (l == 2 && dist > 256) continue;
                best[i + l] = std::min(best[i + l], best[i] + match_bits(unsigned(l), unsigned(dist), dict));
            }
        }
    }
    return (16 + best[n] + 16 + 7) / 8;
}

TEST(BestLevel, MatchesTheExhaustiveOptimum) {
    Bytes exe = read_file("/bin/sh", 40000);
    std::vector<Input> cases = {{"words", words(3000, 11)}, {"pairs at 256", pairs_at(256, 3000, 12)}};
    if (exe.size() == 40000) cases.push_back({"/bin/sh part", Bytes(exe.begin() + 30000, exe.begin() + 33000)});
    for (const Input &in : cases)
        for (dcl_coding coding : {DCL_CODING_BINARY, DCL_CODING_ASCII})
            for (unsigned dict : {1024u, 2048u, 4096u}) {
                SCOPED_TRACE(testing::Message() << in.name << " coding " << coding << " dict " << dict);
                const Bytes s = dcl_implode_buffer(in.data.data(), in.data.size(), coding, dict, DCL_LEVEL_BEST);
                ASSERT_EQ(check_stream(s, coding, dict).out, in.data);
                EXPECT_EQ(s.size(), optimum_bytes(in.data, coding, dict));
            }
}

} // namespace
