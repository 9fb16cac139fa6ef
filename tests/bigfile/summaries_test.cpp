// The last line of test, extract and list says what happened: a walk that
// ended before the set's end says so and why, a selection that takes
// nothing never reads as "all good", and the ratio of the totals leaves out,
// and counts, the entries that did not decode.
#include <cmath>

#include "bigfile_fixture.h"

namespace {

class Summaries : public BigfileTest {
protected:
    // A.TXT, then B.BIN from S.000 into S.001, then C.TXT in S.001.
    std::string a = prose(700), b = noise(900, 2), c = "third";
    void SetUp() override {
        BigfileTest::SetUp();
        set_description set;
        set.entries = {{0, "A.TXT", literal_stream(a)}, {0, "B.BIN", literal_stream(b)}, {0, "C.TXT", literal_stream(c)}};
        std::string s = set_stream(set);
        set.cuts = {s.find("B.BIN") + 200};
        write_set(work, "S", set);
        second = read_file(at("S.001"));
    }
    std::string second;  // S.001
    void cut_off() { ASSERT_EQ(remove(at("S.001").c_str()), 0); }
};

TEST_F(Summaries, TheLastLineTellsWhatHappened) {
    const std::string ran_out = "data runs past the end of the last big file, S.000";
    struct Case {
        const char *what;
        bool cut;  // S.001 removed: the set found ends inside B.BIN
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {"test, whole", false, {"test", "S"}, 0, "S: 3 entries, all good\n", ""},
        {"test, a pattern that matches nothing", false, {"test", "S", "nosuch"}, 1,
         "S: 0 entries, 0 bad, 1 pattern matched no entry\n", "bigfile: no entry matches nosuch\n"},
        {"test, one pattern of two matches", false, {"test", "S", "a.txt", "nosuch"}, 1,
         "S: 1 entry, 0 bad, 1 pattern matched no entry\n", "bigfile: no entry matches nosuch\n"},
        {"test, everything excluded", false, {"test", "S", "-x", "*"}, 0, "S: 0 entries, the selection takes none\n", ""},
        {"test, cut off", true, {"test", "S"}, 1,
         "bad entry 2, B.BIN (data in S.000): " + ran_out + "\nstopped: " + ran_out +
             "\nS: 2 entries, 1 bad, stopped before the end\n",
         ""},
        {"test, cut off inside an entry left out", true, {"test", "S", "a.txt"}, 1,
         "stopped: " + ran_out + "\nS: 1 entry, 0 bad, stopped before the end\n", ""},
        {"extract, a pattern that matches nothing", false, {"extract", "S", "-C", "../x1", "nosuch"}, 1,
         "0 entries extracted (0 bytes), 1 pattern matched no entry\n", "bigfile: no entry matches nosuch\n"},
        {"extract, cut off", true, {"extract", "S", "-C", "../x2"}, 1,
         "1 entry extracted (700 bytes), 1 failed, stopped before the end\n",
         "bigfile: ../x2/B.BIN: " + ran_out + "\nbigfile: stopped: " + ran_out + "\n"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.cut) cut_off();
        run_result r = bigfile(c.args);
        if (c.cut) write_file(at("S.001"), second);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(Summaries, TheRatioOfTheTotalsCountsOnlyWhatDecodedAndSaysHowManyDidNot) {
    cut_off();
    run_result l = bigfile({"list", "S"});
    EXPECT_EQ(l.status, 1);
    // A.TXT alone decoded: its sizes make the ratio.
    std::string a_stream = literal_stream(a);
    long saved = std::lround(100.0 * ((double)a.size() - (double)a_stream.size()) / (double)a.size());
    EXPECT_NE(l.out.find("\n2 entries (1 bad), " ), std::string::npos) << l.out;
    EXPECT_NE(l.out.find(" bytes compressed, 700 bytes decoded, ratio " + std::to_string(saved) +
                         "% (1 entry not decoded), 1 big file of "),
              std::string::npos)
        << l.out;
    run_result j = bigfile({"list", "S", "--json"});
    EXPECT_NE(j.out.find("\"decoded\": 700, \"ratio\": " + std::to_string(saved) + ", \"not_decoded\": 1,"),
              std::string::npos)
        << j.out;
}

}  // namespace
