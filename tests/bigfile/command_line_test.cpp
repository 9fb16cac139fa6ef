// The command line: help, version, usage errors with status 2, and the
// options of every command before the command or after it.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bigfile_fixture.h"

namespace {

// Runs the bigfile program with argument lists as a user would type them and checks its exit
// status, standard output and standard error. Most tests walk a table of such lists. Where a run
// needs a set, write_set first puts one in work, which is also where the program looks for plain
// names such as Q; paths starting with "../" land beside it under root. Status 0 is success, 1 a
// data or file error and 2 a command line refused. In some tables a row uses files that an earlier
// row left behind, so the order of rows matters there.
class CommandLine : public BigfileTest {};

TEST_F(CommandLine, HelpAndVersionGoToStandardOutput) {
    // Only the start of the output is compared, so the rest of a help text and the digits after
    // "bigfile 0." can change without touching these rows. The two rows with -q and --quiet show
    // that quiet does not silence help that was asked for.
    struct {
        std::vector<std::string> args;
        std::string begins;
    } cases[] = {
        {{"--help"}, "usage: bigfile [--quiet] COMMAND"},
        {{"pack", "--help"}, "usage: bigfile pack NAME DIR|FILE..."},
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
        // substr gives a shorter string when the output is shorter than the prefix, so missing
        // output fails the comparison instead of throwing.
        EXPECT_EQ(r.out.substr(0, c.begins.size()), c.begins);
        EXPECT_EQ(r.err, "");
    }
}

// On Windows "/?" is "--help" wherever "--help" may stand; elsewhere it is
// a path, and a command line holding it means what it says.
TEST_F(CommandLine, SlashQuestionMarkAsksForHelpOnWindows) {
    // The argument stands first, after an option, after a command and after a set name. No set
    // called SET is written here, so on Windows the last row also shows that help is given without
    // opening the set.
    const std::vector<std::vector<std::string>> asked = {
        {"/?"}, {"-q", "/?"}, {"pack", "/?"}, {"list", "/?"}, {"test", "/?"}, {"extract", "/?"}, {"extract", "SET", "/?"},
    };
    for (const auto &args : asked) {
        std::vector<std::string> with_help = args;
        // The expected text comes from the program itself: {"extract", "SET", "/?"} becomes
        // {"extract", "SET", "--help"}, and the two runs must then agree. A change to a help text
        // needs no change in this test.
        std::replace(with_help.begin(), with_help.end(), std::string("/?"), std::string("--help"));
        SCOPED_TRACE(with_help.back());
        run_result help = bigfile(with_help), slash = bigfile(args);
        if (on_windows) {
            EXPECT_EQ(slash.status, 0);
            EXPECT_EQ(slash.out, help.out);
            EXPECT_EQ(slash.err, "");
        } else {
            // Off Windows the refusal depends on where the path stands, as a command in one row
            // and as a set name in another, so only a failure and an output unlike the help are
            // required.
            EXPECT_NE(slash.out, help.out);
            EXPECT_NE(slash.status, 0);
        }
    }
    // After "--" it is a name on every host.
    EXPECT_NE(bigfile({"list", "--", "/?"}).status, 0);
}

TEST_F(CommandLine, HelpListsTheCommandsInItsColumns) {
    run_result r = bigfile({"--help"});
    // The whole text is compared, spaces and line ends included. Adding a command or an option to
    // the general help, or moving a column, means changing this string in the same step; the other
    // tests look only at how a help text begins or compare two runs with each other.
    EXPECT_EQ(r.out,
              "usage: bigfile [--quiet] COMMAND [arguments]\n"
              "\n"
              "  pack NAME DIR|FILE... [-C DIR]\n"
              "                     pack the tree below DIR, or files and directories,\n"
              "                     into NAME.000, NAME.001, ...\n"
              "  list NAME [COUNT] [PATTERN...]\n"
              "                     list the entries, directories and totals of a set\n"
              "  test NAME [COUNT] [PATTERN...]\n"
              "                     decode the entries to nowhere and report failures\n"
              "  extract NAME [COUNT] [PATTERN...] [-C DIR | -p]\n"
              "                     write the tree as torvask would, or the data to\n"
              "                     standard output, leaving the set as it is\n"
              "  compare NAME DIR [PATTERN...]\n"
              "                     compare each entry with its file under DIR\n"
              "  add NAME PATH...   add files and trees to a set, or replace its entries\n"
              "                     of the same names\n"
              "  delete NAME PATTERN...\n"
              "                     delete the entries the patterns match\n"
              "  update NAME DIR    replace the entries whose file below DIR differs,\n"
              "                     add the files the set lacks\n"
              "  resplit NAME SIZE  cut the set into big files of another size\n"
              "  mount NAME DIR     show the set as a read-only folder on DIR (FUSE)\n"
              "  explode [FILE]     decode one raw compressed stream to standard output\n"
              "  implode [FILE]     compress data into one raw stream on standard output\n"
              "\n"
              "l, t and x are short for list, test and extract.\n"
              "Without COUNT a set is NAME.000, NAME.001, ... as far as they exist\n"
              "without a gap; NAME may be given as one of them too (GAME.000). A\n"
              "PATTERN selects the entries whose stored path it matches; -x PATTERN\n"
              "leaves out those it matches (pack: the paths below DIR). \"*\" is any\n"
              "run of characters, \"?\" one, \"[a-z]\" one of a set (\"[!a-z]\" one not\n"
              "in it), \"\\\" and \"/\" alike, letters in either case (those of code\n"
              "page 437 too); a pattern that matches a directory takes all below it.\n"
              "Short options may be bundled (-qv), and a long option cut short while\n"
              "it begins no other; -j 0 is one job per CPU, as without -j.\n"
              "\n"
              "Options of every command, which may also come before it:\n"
              "  -q, --quiet        errors alone: no progress display, summary or warning\n"
              "  --raw-names        names byte for byte, not through code page 437\n"
              "\n"
              "\"bigfile help COMMAND\" or \"bigfile COMMAND --help\" tells more (on\n"
              "Windows \"/?\" is \"--help\" too); \"bigfile --version\" prints the\n"
              "version. Exit status: 0 done, 1 a data error, 2 a usage error.\n");
}

// A bigfile without mount (no libfuse3 where it was built, a static build,
// Windows) still has the command, which says why it cannot.
TEST_F(CommandLine, MountNotBuiltInSaysSo) {
#ifdef TORVASK_MOUNT
    // The choice is made when the test is compiled: with TORVASK_MOUNT defined, the body below is
    // not compiled at all, and the test counts as skipped, not passed.
    GTEST_SKIP() << "this bigfile has mount built in";
#else
    // The directory exists but no set S is written. The message must still be the one about mount,
    // so the command has to give its reason before it looks for the set.
    make_directory(work + "/mnt", 0755);
    run_result r = bigfile({"mount", "S", "mnt"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "bigfile: mount is not built in: this bigfile was built without libfuse3 or statically (see "
                     "README)\n");
    // Help for mount stays available with status 0 even where mounting is refused with 2.
    EXPECT_EQ(bigfile({"mount", "--help"}).status, 0);
#endif
}

TEST_F(CommandLine, UsageErrorsAreShortAndExitWithTwo) {
    // The rows cover no arguments, an unknown command, a missing set name, counts of 0, 1001 and
    // "3x", options left without their value, an unknown option, two options that exclude each
    // other, a command's own option placed before it, and -q with no command. No set X exists; a
    // missing set would give status 1, so the 2 shows that the arguments are judged first.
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
        // The first row is an empty list, and back() on an empty vector is undefined, so it has to
        // be tested for before the last argument is taken.
        SCOPED_TRACE(args.empty() ? "" : args.back());
        run_result r = bigfile(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // Nine is the length of "bigfile: ", seven letters, the colon and the space.
        EXPECT_EQ(r.err.substr(0, 9), "bigfile: ");
        // This ending fits both hints, "bigfile --help" for a line without a usable command and
        // "bigfile list --help" for one with it.
        EXPECT_NE(r.err.find("--help\"."), std::string::npos) << r.err;
    }
}

TEST_F(CommandLine, AnEmptyPatternIsAUsageErrorOfEveryCommandThatTakesPatterns) {
    // Most likely a script's empty variable: said so, before the set is read
    // or changed, where it once gave "no entry matches " and nothing after.
    set_description set;
    set.entries = {{0, "GOOD", literal_stream("good")}};
    write_set(work, "Q", set);
    // Two of the rows are delete commands, so the bytes of the big file are kept here and compared
    // after the loop to show that none of the runs changed it.
    std::string before = read_file(work + "/Q.000");
    // The empty pattern comes alone, after a COUNT, after a directory and after a pattern that
    // matches. In {"delete", "Q", "GOOD", ""} the entry GOOD must survive, so the patterns have to
    // be checked before the first deletion. The set NONE does not exist, yet its row expects the
    // same usage error and not a missing file.
    std::vector<std::string> cases[] = {
        {"list", "Q", ""},           {"test", "Q", "1", ""},   {"extract", "Q", "GOOD", "", "-p"},
        {"compare", "Q", ".", ""},   {"delete", "Q", ""},      {"delete", "Q", "GOOD", ""},
        {"list", "NONE", ""},
    };
    for (auto &args : cases) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        run_result r = bigfile(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        // args[0] is the command, so the hint names the help of that command: for {"test", "Q",
        // "1", ""} it ends in "bigfile test --help".
        EXPECT_EQ(r.err, "bigfile: PATTERN may not be empty: it would match no entry\nTry \"bigfile " + args[0] +
                             " --help\".\n");
    }
    EXPECT_EQ(read_file(work + "/Q.000"), before);
}

TEST_F(CommandLine, TheOptionsOfEveryCommandMayComeBeforeItOrAfterIt) {
    set_description set;
    set.entries = {{0, "GOOD", literal_stream("good")}};
    write_set(work, "Q", set);
    // GOOD is plain ASCII and reads the same with or without --raw-names, so both orders must
    // print the same line. What is tested is that the option is accepted in either place, not what
    // it does to a name.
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
    // BAD keeps only the first seven bytes of its stream, so decoding it fails while GOOD stays
    // readable. That gives one set in which a pattern decides between success and failure: "good"
    // selects the sound entry alone and ends with 0, and a run over both ends with 1.
    set.entries = {{0, "GOOD", literal_stream("good")}, {0, "BAD", literal_stream("bad").substr(0, 7)}};
    write_set(work, "Q", set);
    // The rows below share this directory: the third extracts GOOD into it, the fourth finds GOOD
    // there and skips it, and the pack rows then take it as their input. Moving a row changes what
    // the later ones see.
    fresh("dest");
    write_file(fresh("dos") + "/A B.TXT", "l");
    // This lies there before W is packed. Packing writes W.000, and W.001 stays missing, so
    // testing W finds a big file behind a gap. The run without -q must warn about it and the run
    // with -q must not, both with status 0.
    write_file(root + "/W.002", "after a gap");
    // The streams are kept apart because quiet treats them by content, not by stream: test reports
    // a bad entry on standard output, extract reports it on standard error, and both lines remain
    // under -q. A -v beside -q adds nothing.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {{"--quiet", "test", "Q", "good"}, 0, "", ""},
        {{"test", "Q", "-q"}, 1, "bad entry 2, BAD (data in Q.000): compressed data truncated or corrupt\n", ""},
        {{"-q", "extract", "Q", "-v", "-C", "../dest", "good"}, 0, "", ""},
        {{"-q", "extract", "Q", "-C", "../dest", "--skip-existing", "-v"}, 1, "",
         "bigfile: ../dest/BAD: compressed data truncated or corrupt\n"},
        {{"-q", "pack", "../P", "../dest"}, 0, "", ""},
        {{"pack", "../P2", "../dest", "--quiet"}, 0, "", ""},
        // Warnings are not errors: a name DOS could not hold, a big file
        // after a gap.
        {{"pack", "../W", "../dos", "-q"}, 0, "", ""},
        {{"pack", "../W2", "../dos"}, 0,
         "1 file, 0 directories listed: 1 byte packed into 20\n"
         "1 name DOS could not hold (--dos-names refuses them)\n"
         "1 big file: torvask W2 1\n",
         "bigfile: warning: name DOS could not hold (holds a space): ../dos/A B.TXT\n"},
        {{"test", "Q", "-q"}, 1, "bad entry 2, BAD (data in Q.000): compressed data truncated or corrupt\n", ""},
        {{"test", "../W", "-q"}, 0, "", ""},
        {{"test", "../W"}, 0, "../W: 1 entry, all good\n",
         "bigfile: warning: ../W.002 lies after the missing ../W.001 and is not part of the set\n"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        run_result r = bigfile(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
    // The extract that failed on BAD must leave no file of that name behind, not even a partial
    // one, and packing from the directory must not add to it.
    EXPECT_EQ(list_tree(root + "/dest"), std::vector<std::string>{"GOOD"});
    // The rows alone.
    run_result l = bigfile({"-q", "list", "Q", "good"});
    EXPECT_EQ(l.status, 0);
    EXPECT_EQ(l.out.substr(0, 5), "GOOD ");
    // One line break means one row: under -q the list has neither heading nor totals.
    EXPECT_EQ(std::count(l.out.begin(), l.out.end(), '\n'), 1) << l.out;
    EXPECT_EQ(l.err, "");
}

// A set named by one of its big files, as a file manager hands it over: the
// set is NAME whatever three digits follow, in every command; what is not
// ".NNN" after the base name stays part of the name.
TEST_F(CommandLine, ANameMayBeGivenAsOneOfItsBigFiles) {
    // One set serves the whole table, and later rows build on earlier ones: the extract fills
    // ../out, which compare then reads, and the pack makes ../P, which test and resplit then open
    // by the name ../P.000.
    set_description set;
    set.entries = {{0, "GOOD", literal_stream("good")}};
    write_set(work, "Q", set);
    fresh("tree");
    write_file(root + "/tree/A.TXT", "a");
    // Where the set is found, the report shows the name without its digits but otherwise as typed:
    // "q.000" gives "q: 1 entry, all good", though the file on disk is Q.000.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out, err;
    } cases[] = {
        {{"test", "Q.000"}, 0, "Q: 1 entry, all good\n", ""},
        {{"t", "q.000"}, 0, "q: 1 entry, all good\n", ""},
        {{"test", "Q.007"}, 0, "Q: 1 entry, all good\n", ""},
        {{"list", "Q.000", "-1"}, 0, "GOOD\n", ""},
        {{"extract", "Q.001", "-C", "../out", "-q"}, 0, "", ""},
        {{"pack", "../P.000", "../tree", "-q"}, 0, "", ""},
        {{"test", "../P.000"}, 0, "../P: 1 entry, all good\n", ""},
        {{"compare", "Q.000", "../out"}, 0, "Q: 1 entry, all the same under ../out\n", ""},
        {{"resplit", "../P.000", "--volume-size", "1k", "-q"}, 0, "", ""},
        // Not three digits: the name as typed, which names no set.
        {{"test", "Q.00"}, 1, "", "bigfile: no big file Q.00.000: No such file or directory\n"},
        {{"test", "Q.0000"}, 1, "", "bigfile: no big file Q.0000.000: No such file or directory\n"},
        {{"test", "Q.00a"}, 1, "", "bigfile: no big file Q.00a.000: No such file or directory\n"},
        // Only the last one goes; a base name holds no dot.
        {{"pack", "../R.000.000", "../tree"}, 2, "", ""},
        {{"pack", "../.000", "../tree"}, 2, "", ""},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        run_result r = bigfile(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        // The two rows with status 2 leave err empty as a mark that their message is not compared;
        // their standard output must still be empty. In "../R.000.000" one suffix is dropped and
        // "R.000" remains, which is refused for its dot.
        if (c.status != 2) {
            EXPECT_EQ(r.err, c.err);
        }
    }
    EXPECT_EQ(list_tree(root + "/out"), std::vector<std::string>{"GOOD"});
    EXPECT_TRUE(path_exists(root + "/P.000"));
    // Had pack taken "P.000" as the base name, its first big file would have been P.000.000. Both
    // checks together show that the digits were dropped when writing as well as when reading.
    EXPECT_FALSE(path_exists(root + "/P.000.000"));
}

// The habits of other archivers: l, t and x for the commands, "help
// COMMAND", bundled letters, long options cut short, 0 jobs for one per CPU.
TEST_F(CommandLine, CommandsAndOptionsAsArchiverUsersTypeThem) {
    set_description set;
    set.entries = {{0, "GOOD", literal_stream("good")}, {0, "MORE", literal_stream("more")}};
    write_set(work, "Q", set);
    // Each row pairs a short spelling with the full one it stands for, and the two runs must agree
    // in status and both streams. In "-q1j1" the letters are read one by one until j takes the
    // rest as its value, which makes --quiet, --names and --jobs=1.
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> same_as;
    } cases[] = {
        {{"l", "Q"}, {"list", "Q"}},
        {{"t", "Q", "-j", "0"}, {"test", "Q"}},
        {{"x", "Q", "-qp"}, {"extract", "Q", "--stdout", "--quiet"}},
        {{"help", "list"}, {"list", "--help"}},
        {{"help", "x"}, {"extract", "--help"}},
        {{"-q", "help", "pack"}, {"pack", "--help"}},
        {{"help", "help"}, {"--help"}},
        {{"help"}, {"--help"}},
        {{"--he"}, {"--help"}},
        {{"--vers"}, {"--version"}},
        {{"list", "--he"}, {"list", "--help"}},
        {{"list", "Q", "--js"}, {"list", "Q", "--json"}},
        {{"list", "Q", "--na", "--ra"}, {"list", "Q", "--names", "--raw-names"}},
        {{"list", "Q", "-q1j1"}, {"list", "Q", "--quiet", "--names", "--jobs=1"}},
        {{"test", "Q", "--cou=1", "--ex", "more"}, {"test", "Q", "1", "-x", "MORE"}},
        {{"--qu", "list", "Q"}, {"list", "Q", "--quiet"}},
        // tar's and unzip's letters where bigfile gives them no other meaning.
        {{"x", "-Of", "Q.000"}, {"extract", "Q", "--stdout"}},
        {{"t", "-f", "Q", "more"}, {"test", "Q", "MORE"}},
        {{"l", "--file=Q", "1", "-1"}, {"list", "Q", "--count", "1", "--names"}},
    };
    for (auto &c : cases) {
        std::string shown;
        for (const std::string &a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        // Both runs may use the same set because the commands in the table only read it: list,
        // test, help, version, and extract to standard output.
        run_result r = bigfile(c.args), expected = bigfile(c.same_as);
        EXPECT_EQ(r.status, expected.status);
        EXPECT_EQ(r.out, expected.out);
        EXPECT_EQ(r.err, expected.err);
        // Two silent runs would agree without proving anything, so at least one stream must hold
        // something.
        EXPECT_NE(r.out + r.err, "");
    }
}

// A slip of the hand gets the nearest spelling; an abbreviation that
// begins several options names them; nothing near gets no guess.
TEST_F(CommandLine, AWrongNameGetsTheNearestSpelling) {
    // The rows hold the message without its leading "bigfile: ", which the loop adds. No set is
    // written, as these lines are refused before one is opened. An abbreviation is settled only by
    // a single match: "--js" is taken as --json in the test above, while "--j" begins both --json
    // and --jobs and is refused with both named.
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"lst", "Q"}, "unknown command \"lst\"; did you mean \"list\"?\nTry \"bigfile --help\".\n"},
        {{"extarct", "Q"}, "unknown command \"extarct\"; did you mean \"extract\"?\nTry \"bigfile --help\".\n"},
        {{"help", "tset"}, "unknown command \"tset\"; did you mean \"test\"?\nTry \"bigfile --help\".\n"},
        {{"frobnicate"}, "unknown command \"frobnicate\"\nTry \"bigfile --help\".\n"},
        // Another tool's word for a command gets the command, not the
        // nearest spelling ("unpack" is two letters from "pack").
        {{"unpack", "Q"}, "unknown command \"unpack\"; did you mean \"extract\"?\nTry \"bigfile --help\".\n"},
        {{"decompress", "Q"}, "unknown command \"decompress\"; did you mean \"extract\"?\nTry \"bigfile --help\".\n"},
        {{"ls", "Q"}, "unknown command \"ls\"; did you mean \"list\"?\nTry \"bigfile --help\".\n"},
        {{"help", "verify"}, "unknown command \"verify\"; did you mean \"test\"?\nTry \"bigfile --help\".\n"},
        {{"Check", "Q"}, "unknown command \"Check\"; did you mean \"test\"?\nTry \"bigfile --help\".\n"},
        {{"LIST", "Q"}, "unknown command \"LIST\"; did you mean \"list\"?\nTry \"bigfile --help\".\n"},
        {{"pakc", "Q"}, "unknown command \"pakc\"; did you mean \"pack\"?\nTry \"bigfile --help\".\n"},
        {{"list", "Q", "--jsno"}, "unknown option '--jsno'; did you mean '--json'?\nTry \"bigfile list --help\".\n"},
        {{"extract", "Q", "--overwirte"}, "unknown option '--overwirte'; did you mean '--overwrite'?\n"
                                          "Try \"bigfile extract --help\".\n"},
        {{"pack", "Q", "D", "--vollume-size=1M"}, "unknown option '--vollume-size'; did you mean '--volume-size'?\n"
                                                   "Try \"bigfile pack --help\".\n"},
        {{"list", "Q", "--j"}, "option '--j' is ambiguous (--json, --jobs)\nTry \"bigfile list --help\".\n"},
        {{"list", "Q", "-qz"}, "unknown option '-z' in '-qz'\nTry \"bigfile list --help\".\n"},
        {{"extract", "Q", "-V"}, "unknown option '-V'; did you mean '-v'?\nTry \"bigfile extract --help\".\n"},
        {{"--quite", "list", "Q"}, "unknown option '--quite'; did you mean '--quiet'?\nTry \"bigfile --help\".\n"},
        // Before the command: a command's own options are given the line
        // with them after it (values and all, each word as the shell takes
        // it); another command's option, the line without it; an option of
        // no command is unknown, and one given a value it does not take
        // says so, wherever it stands.
        {{"-q", "-j4", "l", "Q"}, "'-j4' cannot come before the command; did you mean \"bigfile -q l -j4 Q\"?\n"
                                  "Try \"bigfile list --help\".\n"},
        {{"-C", "my dir", "x", "Q"}, "'-C' cannot come before the command; did you mean \"bigfile x -C 'my dir' Q\"?\n"
                                     "Try \"bigfile extract --help\".\n"},
        {{"--overwrite", "list", "Q"}, "'--overwrite' cannot come before the command, nor is it an option of list; "
                                       "did you mean \"bigfile list Q\"?\nTry \"bigfile list --help\".\n"},
        {{"-j4", "Q"}, "'-j4' cannot come before the command, and no command follows it\nTry \"bigfile --help\".\n"},
        // A control in a word is written as the shell reads it back.
        {{"-j4", "list", "a\nb"}, "'-j4' cannot come before the command; did you mean \"bigfile list -j4 $'a\\nb'\"?\n"
                                 "Try \"bigfile list --help\".\n"},
        {{"-Z", "list", "it's\t\\\x01"}, "unknown option '-Z'; did you mean \"bigfile list $'it\\'s\\t\\\\\\x01'\"?\n"
                                           "Try \"bigfile list --help\".\n"},
        {{"-Z", "list", "Q"}, "unknown option '-Z'; did you mean \"bigfile list Q\"?\nTry \"bigfile list --help\".\n"},
        {{"--jsno", "list", "Q"}, "unknown option '--jsno'; did you mean '--json'?\nTry \"bigfile list --help\".\n"},
        {{"-qV", "list", "Q"}, "unknown option '-V' in '-qV'; did you mean '-v'?\nTry \"bigfile list --help\".\n"},
        {{"-Z", "Q"}, "unknown option '-Z'\nTry \"bigfile --help\".\n"},
        {{"-V"}, "unknown option '-V'\nTry \"bigfile --help\".\n"},
        {{"--hlep=1"}, "unknown option '--hlep'; did you mean '--help'?\nTry \"bigfile --help\".\n"},
        {{"--quiet=1", "list", "Q"}, "option '--quiet' takes no value\nTry \"bigfile list --help\".\n"},
        {{"--json=1", "Q"}, "option '--json' takes no value\nTry \"bigfile --help\".\n"},
        {{"--overwrite=1", "list", "Q"}, "'--overwrite=1' cannot come before the command, nor is it an option of "
                                         "list; did you mean \"bigfile list Q\"?\nTry \"bigfile list --help\".\n"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.args.back());
        run_result r = bigfile(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "bigfile: " + c.err);
    }
}

// The line offered for a word holding controls, quotes, backslashes and
// bytes of no character is typed into a shell that reads $'...': the
// command gets the word it was given, byte for byte.
TEST_F(CommandLine, AnOfferedLineGivesTheShellTheWordsTyped) {
    // The host is tested first, so on Windows the shell is not started at all. Elsewhere a result
    // of 0 means that bash was found and ran.
    if (on_windows || system("bash -c true >/dev/null 2>&1") != 0) GTEST_SKIP() << "no bash to type the line into";
    const std::string words[] = {"a\nb", "it's\t\\\x01\xC3\xA9 \xFF", "\x7F'$`\"\r", "caf\xC3\xA9\x1B[0m"};
    for (const std::string &word : words) {
        // The position in the table is traced, not the word, whose control bytes would garble the
        // report. The subtraction works because word is a reference into the array; a copy would
        // have an unrelated address.
        SCOPED_TRACE(&word - words);
        run_result r = bigfile({"-j4", "list", word});
        // The end is searched from the back because a word may hold a double quote itself, as the
        // third does. The hint after the offered line ends its quotation with a full stop, so it
        // cannot be taken for the end.
        size_t from = r.err.find("did you mean \"bigfile "), to = r.err.rfind("\"?");
        ASSERT_NE(from, std::string::npos) << r.err;
        ASSERT_NE(to, std::string::npos) << r.err;
        // Skipping the phrase along with the program's name leaves the arguments only. For the
        // first word that is: list -j4 $'a\nb'.
        from += strlen("did you mean \"bigfile ");
        std::string given = work + "/given";
        // The function f stands in for the program: of the offered arguments $1 is list, $2 is -j4
        // and $3 is the word. printf %s adds no line break, so the file holds exactly the bytes
        // the shell passed on.
        std::string script = "f() { printf %s \"$3\" >'" + given + "'; }; f " + r.err.substr(from, to - from) + "\n";
        // The line goes through a script file, so bash alone reads its quoting. Put into the
        // string for system, it would pass through another shell first.
        write_file(work + "/typed", script);
        ASSERT_EQ(system(("bash '" + work + "/typed'").c_str()), 0) << script;
        EXPECT_EQ(read_file(given), word);
    }
}

// unzip's -d DIR and -o, tar's -k: into DIR, replacing, keeping.
TEST_F(CommandLine, ExtractTakesTheLettersOfUnzipAndTar) {
    set_description set;
    set.entries = {{0, "GOOD", literal_stream("good")}};
    write_set(work, "Q", set);
    // The letter d takes its directory from the next word in "-qd" and from the rest of the same
    // word in "-d../d". An existing file is kept with status 1 when neither k nor o is given, kept
    // with status 0 under k, and replaced under o.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string left;  // GOOD's bytes after the run
    } cases[] = {
        {{"x", "Q", "-qd", "../d"}, 0, "good"},
        {{"x", "Q", "-q", "-d../d"}, 1, "changed"},  // neither: kept, and said
        {{"x", "Q", "-qkd", "../d"}, 0, "changed"},
        {{"x", "Q", "-qod", "../d"}, 0, "good"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.args[2]);
        // The first row must meet no GOOD and also creates the directory. From the second row on
        // the file is set to "changed", so that its bytes afterwards tell whether it was kept or
        // replaced.
        if (i > 0) write_file(root + "/d/GOOD", "changed");
        run_result r = bigfile(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(read_file(root + "/d/GOOD"), c.left);
        // A run that keeps or replaces the file must not leave another one beside it.
        EXPECT_EQ(list_tree(root + "/d"), std::vector<std::string>{"GOOD"});
    }
    // -f NAME is the set: the first argument is then a pattern.
    run_result r = bigfile({"x", "-Of", "Q", "nosuch"});
    // A pattern that matches nothing is a failure of the run with status 1, unlike an empty
    // pattern, which is refused with 2 before the set is read.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "bigfile: no entry matches nosuch\n");
}

}  // namespace
