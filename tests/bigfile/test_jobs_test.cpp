// test -j N: entries decoded by workers are reported in set order, so that
// what test prints and its status are the same for every N.
#include <regex>

#include "bigfile_fixture.h"

namespace {

class TestJobs : public BigfileTest {};

// Larger than the compressed bytes the walk holds for the workers (4 MiB):
// such an entry is decoded by the walk itself.
constexpr size_t BEYOND_HELD = (4u << 20) + 300000;

TEST_F(TestJobs, GoodAndBadEntriesOfEverySizeAreReportedAlikeForEveryJobCount) {
    struct Kind {
        const char *what;
        size_t size;
        bool bad;
    } kinds[] = {
        {"tiny", 3, false},
        {"small", 700, false},
        {"small, truncated", 900, true},
        {"mid", 70000, false},
        {"mid, truncated", 60000, true},
        {"large", 1u << 20, false},
        {"beyond the bound", BEYOND_HELD, false},
        {"beyond the bound, truncated", BEYOND_HELD, true},
        {"bad dictionary byte", 0, true},
        {"no listed directory", 0, true},
    };
    set_description set;
    set.directories = {"D"};
    std::string expected;
    // Every kind several times over, in changing order, so that slow and
    // fast entries overtake one another and the queue fills.
    size_t position = 0;
    for (unsigned round = 0; round < 12; ++round)
        for (size_t i = 0; i < std::size(kinds); ++i) {
            const Kind &k = kinds[(i * 7 + round * 3) % std::size(kinds)];
            if (k.size > 1000000 && round % 6 != 0) continue;  // keep the set small enough
            ++position;
            std::string name = "F" + std::to_string(position);
            set_entry e{0, name, literal_stream(noise(k.size, (unsigned)position))};
            std::string why = "compressed data truncated or corrupt";
            if (k.bad && k.size) e.data.resize(e.data.size() - 2);
            if (std::string(k.what) == "bad dictionary byte") {
                e.data = std::string("\x00\x07\x01\xFF\x00", 5);
                why = "bad dictionary byte in the compressed data";
            }
            if (std::string(k.what) == "no listed directory") {
                e.directory_index = 9;
                why = "directory index names no listed directory";
            }
            set.entries.push_back(e);
            if (k.bad) expected += "bad entry " + std::to_string(position) + ", " + name + ": " + why + "\n";
        }
    // The last runs past the set: its failure is the data's own.
    ++position;
    set.entries.push_back({0, "LAST", literal_stream("x"), 100000});
    // Big files that end inside entries and between them.
    size_t whole = set_stream(set).size();
    set.cuts = {whole / 5, whole / 3, whole / 3 + 1, whole / 2};
    expected += "bad entry " + std::to_string(position) + ", LAST: data runs past the end of the last big file, L.004\n";
    write_set(work, "L", set);

    std::vector<run_result> runs;
    for (const char *jobs : {"1", "2", "7"}) {
        SCOPED_TRACE(jobs);
        runs.push_back(bigfile({"test", "L", "-j", jobs}));
        const run_result &r = runs.back();
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "");
        // Without the big file each message names, found by the tool alone.
        std::string out = std::regex_replace(r.out, std::regex(" \\(data in L\\.00[0-4]\\)"), "");
        EXPECT_EQ(out.substr(0, out.rfind("L: ")), expected);
        EXPECT_EQ(r.out, runs.front().out);
        EXPECT_EQ(r.err, runs.front().err);
        EXPECT_EQ(r.status, runs.front().status);
    }
}

TEST_F(TestJobs, AJobCountThatIsNotOneOrMoreIsRefused) {
    write_set(work, "L", set_description{{}, -1, {{0, "A", literal_stream("a")}}, {}});
    for (const char *jobs : {"0", "x", "-1", "10000", ""}) {
        SCOPED_TRACE(jobs);
        run_result r = bigfile({"test", "L", "--jobs", jobs});
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("give a number of jobs from 1 to 9999"), std::string::npos) << r.err;
    }
    EXPECT_EQ(bigfile({"test", "L", "--jobs=3"}).out, "L: 1 entry, all good\n");
}

}  // namespace
