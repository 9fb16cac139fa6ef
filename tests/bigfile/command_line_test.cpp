// The command line: help, version, and usage errors with status 2.
#include "bigfile_fixture.h"

namespace {

class CommandLine : public BigfileTest {};

TEST_F(CommandLine, HelpAndVersionGoToStandardOutput) {
    struct {
        std::vector<std::string> args;
        std::string begins;
    } cases[] = {
        {{"--help"}, "usage: bigfile COMMAND"},
        {{"pack", "--help"}, "usage: bigfile pack NAME DIR"},
        {{"list", "-h"}, "usage: bigfile list NAME [COUNT]"},
        {{"test", "--help"}, "usage: bigfile test NAME [COUNT]"},
        {{"extract", "--help"}, "usage: bigfile extract NAME [COUNT]"},
        {{"--version"}, "bigfile 0."},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.begins);
        run_result r = bigfile(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.substr(0, c.begins.size()), c.begins);
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(CommandLine, HelpListsTheCommandsInItsColumns) {
    run_result r = bigfile({"--help"});
    EXPECT_EQ(r.out,
              "usage: bigfile COMMAND [arguments]\n"
              "\n"
              "  pack NAME DIR      pack the tree below DIR into NAME.000, NAME.001, ...\n"
              "  list NAME [COUNT]  list the entries, directories and totals of a set\n"
              "  test NAME [COUNT]  decode every entry to nowhere and report failures\n"
              "  extract NAME [COUNT] [-C DIR]  write the tree as torvask would,\n"
              "                     leaving the set as it is\n"
              "\n"
              "Without COUNT a set is NAME.000, NAME.001, ... as far as they exist\n"
              "without a gap. \"bigfile COMMAND --help\" tells more;\n"
              "\"bigfile --version\" prints the version.\n"
              "Exit status: 0 done, 1 a data error, 2 a usage error.\n");
}

TEST_F(CommandLine, UsageErrorsAreShortAndExitWithTwo) {
    std::vector<std::string> cases[] = {
        {},
        {"unpack", "X"},
        {"list"},
        {"list", "X", "0"},
        {"test", "X", "1001"},
        {"test", "X", "3x"},
        {"list", "X", "2", "3"},
        {"extract", "X", "-C"},
        {"list", "X", "--colour"},
    };
    for (auto &args : cases) {
        SCOPED_TRACE(args.empty() ? "" : args.back());
        run_result r = bigfile(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.substr(0, 9), "bigfile: ");
        EXPECT_NE(r.err.find("--help\"."), std::string::npos) << r.err;
    }
}

}  // namespace
