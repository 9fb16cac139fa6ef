// The progress display: drawn in place on a real terminal and cleared at
// the end, absent in a pipe and with --quiet.
#include "bigfile_fixture.h"

namespace {

// Runs bigfile in `cwd` with standard error on a pseudo-terminal.
terminal_run bigfile_on_terminal(const std::string &cwd, const std::vector<std::string> &args) {
    return run_on_terminal(bigfile_binary(), cwd, args);
}

class Progress : public BigfileTest {
protected:
    void SetUp() override {
        SKIP_ON_WINDOWS("needs a pseudo-terminal");
        BigfileTest::SetUp();
        make_tree(fresh("tree"), {{"A", prose(200000)}, {"B", noise(50000, 1)}});
    }
};

TEST_F(Progress, IsDrawnInPlaceOnATerminalAndClearedAtTheEnd) {
    terminal_run pack = bigfile_on_terminal(work, {"pack", "P", "../tree", "--volume-size", "30000"});
    ASSERT_EQ(pack.status, 0) << pack.err;
    EXPECT_EQ(pack.err.substr(0, 1), "\r");
    EXPECT_NE(pack.err.find(" of 244.1 KiB ("), std::string::npos) << pack.err;
    EXPECT_NE(pack.err.find("/2 entries, "), std::string::npos) << pack.err;
    EXPECT_NE(pack.err.find("/s\033[K"), std::string::npos);
    // Cleared before the result line is printed, and nothing left after.
    EXPECT_EQ(pack.err.substr(pack.err.size() - 4), "\r\033[K");
    EXPECT_NE(pack.out.find("big files: torvask P "), std::string::npos);

    for (const char *command : {"list", "test", "extract"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {command, "P"};
        if (std::string(command) == "extract") args = {command, "P", "-C", "../" + std::string(command)};
        if (std::string(command) == "extract") fresh(command);
        terminal_run r = bigfile_on_terminal(work, args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(" entries, "), std::string::npos) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - 4), "\r\033[K");
    }
}

TEST_F(Progress, IsAbsentInAPipeAndWithQuiet) {
    run_result piped = bigfile({"pack", "P", "../tree"});
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(bigfile({"test", "P"}).err, "");
    terminal_run quiet = bigfile_on_terminal(work, {"test", "P", "--quiet"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(quiet.out, "");
    // The data on standard output may go to a pager on the same terminal.
    terminal_run data = bigfile_on_terminal(work, {"extract", "P", "--stdout"});
    EXPECT_EQ(data.status, 0);
    EXPECT_EQ(data.err, "");
    EXPECT_TRUE(data.out == prose(200000) + noise(50000, 1));
}

}  // namespace
