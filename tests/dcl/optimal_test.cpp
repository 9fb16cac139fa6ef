// The best level finds the cheapest stream there is, or one within 0.05 % of
// it: its size against that of a shortest path over the whole input through
// every literal and every legal match at every distance, on inputs many
// times longer than what the parser plans at once and on long runs of the
// longest matches. The planner passes over edges that a cheapest path
// takes only rarely, which is what the margin is for.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "dcl/implode.h"
#include "inputs.h"
#include "oracles.h"

namespace {

// A nearer distance never costs more bits, for every length: so among the
// distances that match l bytes or more, the nearest is a cheapest one.
TEST(BestLevel, NearerDistancesNeverCostMore) {
    for (unsigned dict : {1024u, 2048u, 4096u})
        for (unsigned len : {2u, 3u, 518u})
            for (unsigned dist = 2; dist <= (len == 2 ? 256u : dict); ++dist)
                ASSERT_LE(match_bits(len, dist - 1, dict), match_bits(len, dist, dict)) << dict << " " << dist;
}

// The whole input as one shortest path. run[dist] is the match length at
// dist from the current position, carried from the position before.
size_t optimum_bytes(const Bytes &d, dcl_coding coding, unsigned dict) {
    const size_t n = d.size();
    std::vector<uint64_t> best(n + 1, UINT64_MAX);
    std::vector<unsigned> run(dict + 1, 0);
    best[0] = 0;
    for (size_t i = 0; i < n; ++i) {
        best[i + 1] = std::min(best[i + 1], best[i] + literal_bits(coding, d[i]));
        unsigned covered = 1; // lengths reached from a nearer distance
        for (size_t dist = 1; dist <= std::min<size_t>(dict, i); ++dist) {
            unsigned len = run[dist] > 0 ? run[dist] - 1 : 0;
            while (len < 518 && i + len < n && d[i + len] == d[i + len - dist]) ++len;
            run[dist] = len;
            for (unsigned l = covered + 1; l <= len; ++l) {
                if (l == 2 && dist > 256) continue;
                best[i + l] = std::min(best[i + l], best[i] + match_bits(l, unsigned(dist), dict));
            }
            covered = std::max(covered, len);
        }
    }
    return (16 + best[n] + 16 + 7) / 8;
}

// A level map: rows of 16-bit tiles, mostly one ground tile, with walls,
// rooms and a few objects, so that most of the stream is longest matches.
Bytes tile_map(unsigned width, unsigned rows, uint32_t seed) {
    const Bytes noise = random_bytes(rows * 4, seed);
    Bytes m;
    for (unsigned y = 0; y < rows; ++y)
        for (unsigned x = 0; x < width; ++x) {
            unsigned tile = 0x0101;
            if (y % 37 == 5 || (x % 61 == 7 && y % 37 > 5 && y % 37 < 20)) tile = 0x0203;
            if (x == noise[4 * y] % width && noise[4 * y + 1] < 90) tile = 0x0400 + noise[4 * y + 2];
            m.push_back(uint8_t(tile));
            m.push_back(uint8_t(tile >> 8));
        }
    return m;
}

TEST(BestLevel, MatchesTheWholeStreamOptimum) {
    Bytes exe = read_file("/bin/sh", 50000);
    Bytes zeros_then_text(30011, 0);
    const Bytes text = words(6000, 13);
    zeros_then_text.insert(zeros_then_text.end(), text.begin(), text.end());
    Bytes text_then_run = words(700, 17);
    text_then_run.insert(text_then_run.end(), 60000, 'a');
    // A stretch of a period whose first bytes also stand earlier, where no
    // stretch is: its first position's match is one the trees hold.
    Bytes stretch_after_its_start = {0x00, 0x01, 0x00, 0x5b};
    const Bytes noise = random_bytes(200, 5);
    stretch_after_its_start.insert(stretch_after_its_start.end(), noise.begin(), noise.end());
    for (int i = 0; i < 16; ++i) stretch_after_its_start.insert(stretch_after_its_start.end(), {0x00, 0x01});
    // Past the span the parser plans at once, the oracle is slow: there at
    // the smallest dictionary alone.
    const std::vector<unsigned> every = {1024, 2048, 4096}, smallest = {1024};
    struct Case {
        Input in;
        const std::vector<unsigned> &dicts;
    };
    std::vector<Case> cases = {
        {{"words", words(20000, 11)}, every},
        {{"pairs at 256", pairs_at(256, 12000, 12)}, every},
        {{"map", tile_map(100, 100, 14)}, every},
        {{"block of 700 repeated", repeated_block(700, 20, 15)}, every},
        {{"stretch after its first bytes", stretch_after_its_start}, every},
        {{"run of 50000", Bytes(50000, 'a')}, smallest},
        {{"zeros then words", zeros_then_text}, smallest},
        {{"words then a run", text_then_run}, smallest},
        {{"long map", tile_map(160, 130, 16)}, smallest},
    };
    for (Input &in : periodic_shapes(24000, 18)) cases.push_back({std::move(in), every});
    if (exe.size() == 50000) cases.push_back({{"/bin/sh part", Bytes(exe.begin() + 30000, exe.end())}, every});
    for (const Case &c : cases)
        for (dcl_coding coding : {DCL_CODING_BINARY, DCL_CODING_ASCII})
            for (unsigned dict : c.dicts) {
                SCOPED_TRACE(testing::Message() << c.in.name << " coding " << coding << " dict " << dict);
                const Bytes &d = c.in.data;
                const Bytes s = dcl_implode_vector(d.data(), d.size(), coding, dict, DCL_LEVEL_BEST);
                ASSERT_EQ(check_stream(s, coding, dict).out, d);
                const size_t optimum = optimum_bytes(d, coding, dict);
                EXPECT_GE(s.size(), optimum); // else the oracle is wrong
                EXPECT_LE(s.size(), optimum + optimum / 2000);
            }
}

} // namespace
