// The command line: help, version, usage errors with status 2, and the
// options of every command before the command or after it.
#include <algorithm>

#include "bigfile_fixture.h"

namespace {

class CommandLine : public BigfileTest {};

TEST_F(CommandLine, HelpAndVersionGoToStandardOutput) {
    struct {
        std::vector<std::string> args;
        std::string begins;
    } cases[] = {
        {{"--help"}, "usage: bigfile [--quiet] COMMAND"},
        {{"pack", "--help"}, "usage: bigfile pack NAME DIR"},
        {{"list", "-h"}, "usage: bigfile list NAME [COUNT]"},
        {{"test", "--help"}, "usage: bigfile test NAME [COUNT]"},
        {{"extract", "--help"}, "usage: bigfile extract NAME [COUNT]"},
        {{"--version"}, "bigfile 0."},
        {{"-q", "--help"}, "usage: bigfile [--quiet] COMMAND"},
        {{"--quiet", "extract", "-h"}, "usage: bigfile extract NAME [COUNT]"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.begins);
        run_result r = bigfile(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.substr(0, c.begins.size()), c.begins);
        EXPECT_EQ(r.err, "");
    }
}

// On Windows "/?" is "--help" wherever "--help" may stand; elsewhere it is
// a path, and a command line holding it means what it says.
TEST_F(CommandLine, SlashQuestionMarkAsksForHelpOnWindows) {
    const std::vector<std::vector<std::string>> asked = {
        {"/?"}, {"-q", "/?"}, {"pack", "/?"}, {"list", "/?"}, {"test", "/?"}, {"extract", "/?"}, {"extract", "SET", "/?"},
    };
    for (const auto &args : asked) {
        std::vector<std::string> with_help = args;
        std::replace(with_help.begin(), with_help.end(), std::string("/?"), std::string("--help"));
        SCOPED_TRACE(with_help.back());
        run_result help = bigfile(with_help), slash = bigfile(args);
        if (on_windows) {
            EXPECT_EQ(slash.status, 0);
            EXPECT_EQ(slash.out, help.out);
            EXPECT_EQ(slash.err, "");
        } else {
            EXPECT_NE(slash.out, help.out);
            EXPECT_NE(slash.status, 0);
        }
    }
    // After "--" it is a name on every host.
    EXPECT_NE(bigfile({"list", "--", "/?"}).status, 0);
}

TEST_F(CommandLine, HelpListsTheCommandsInItsColumns) {
    run_result r = bigfile({"--help"});
    EXPECT_EQ(r.out,
              "usage: bigfile [--quiet] COMMAND [arguments]\n"
              "\n"
              "  pack NAME DIR      pack the tree below DIR into NAME.000, NAME.001, ...\n"
              "  list NAME [COUNT] [PATTERN...]\n"
              "                     list the entries, directories and totals of a set\n"
              "  test NAME [COUNT] [PATTERN...]\n"
              "                     decode the entries to nowhere and report failures\n"
              "  extract NAME [COUNT] [PATTERN...] [-C DIR | -p]\n"
              "                     write the tree as torvask would, or the data to\n"
              "                     standard output, leaving the set as it is\n"
              "  compare NAME DIR [PATTERN...]\n"
              "                     compare each entry with its file under DIR\n"
              "  mount NAME DIR     show the set as a read-only folder on DIR (FUSE)\n"
              "\n"
              "Without COUNT a set is NAME.000, NAME.001, ... as far as they exist\n"
              "without a gap. A PATTERN selects the entries whose stored path it\n"
              "matches (\"*\" any run of characters, \"?\" one, \"\\\" and \"/\" alike,\n"
              "in any case); -x PATTERN leaves the entries it matches out.\n"
              "\n"
              "Options of every command, which may also come before it:\n"
              "  -q, --quiet        errors alone: no progress display and no summary\n"
              "  --raw-names        names byte for byte, not through code page 437\n"
              "\n"
              "\"bigfile COMMAND --help\" tells more (on Windows \"/?\" is \"--help\" too);\n"
              "\"bigfile --version\" prints the version. Exit status: 0 done, 1 a data\n"
              "error, 2 a usage error.\n");
}

TEST_F(CommandLine, UsageErrorsAreShortAndExitWithTwo) {
    std::vector<std::string> cases[] = {
        {},
        {"unpack", "X"},
        {"list"},
        {"list", "X", "0"},
        {"test", "X", "1001"},
        {"test", "X", "--count", "3x"},
        {"list", "X", "-n"},
        {"list", "X", "-x"},
        {"extract", "X", "-C"},
        {"list", "X", "--colour"},
        {"extract", "X", "-p", "--overwrite"},
        {"--json", "list", "X"},
        {"-q"},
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

TEST_F(CommandLine, TheOptionsOfEveryCommandMayComeBeforeItOrAfterIt) {
    set_description set;
    set.entries = {{0, "GOOD", literal_stream("good")}};
    write_set(work, "Q", set);
    for (auto &args : std::vector<std::vector<std::string>>{{"--raw-names", "test", "Q"}, {"test", "Q", "--raw-names"}}) {
        SCOPED_TRACE(args[0]);
        run_result r = bigfile(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "Q: 1 entry, all good\n");
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(CommandLine, QuietLeavesTheErrorsAloneBeforeTheCommandOrAfterIt) {
    set_description set;
    set.entries = {{0, "GOOD", literal_stream("good")}, {0, "BAD", literal_stream("bad").substr(0, 7)}};
    write_set(work, "Q", set);
    fresh("dest");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {{"--quiet", "test", "Q", "good"}, 0, "", ""},
        {{"test", "Q", "-q"}, 1, "bad entry 2, BAD (data in Q.000): compressed data truncated or corrupt\n", ""},
        {{"-q", "extract", "Q", "-v", "-C", "../dest", "good"}, 0, "", ""},
        {{"-q", "extract", "Q", "-C", "../dest", "--skip-existing", "-v"}, 1, "",
         "bigfile: BAD: compressed data truncated or corrupt\n"},
        {{"-q", "pack", "../P", "../dest"}, 0, "", ""},
        {{"pack", "../P2", "../dest", "--quiet"}, 0, "", ""},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        run_result r = bigfile(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(list_tree(root + "/dest"), std::vector<std::string>{"GOOD"});
    // The rows alone.
    run_result l = bigfile({"-q", "list", "Q", "good"});
    EXPECT_EQ(l.status, 0);
    EXPECT_EQ(l.out.substr(0, 5), "GOOD ");
    EXPECT_EQ(std::count(l.out.begin(), l.out.end(), '\n'), 1) << l.out;
    EXPECT_EQ(l.err, "");
}

}  // namespace
