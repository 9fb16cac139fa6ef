// --skip-unstorable: what the set cannot store is left out, a line each on
// standard error and counted in the summary, and the rest is packed; what
// could not be read, and more than 64 directories, still stop the pack.
#include <functional>

#include "bigfile_fixture.h"

namespace {

// One tree packed with --skip-unstorable. The status decides which checks apply: with 0 the
// summary and the contents of the set are compared, otherwise only standard error and an empty
// output directory, so a refusal row leaves the last three fields at their defaults.
struct SkipCase {
    const char *what;
    std::function<void(const std::string &tree)> prepare;
    std::vector<std::string> args;  // after "pack ../out/SET ../tree --skip-unstorable"
    int status;
    std::string err;        // the whole of standard error
    std::string out = "";  // the whole of standard output, SIZE for the set's; "" for a refusal
    std::vector<std::string> directories = {};
    std::vector<std::string> entries = {};  // "index:name"
};

const SkipCase skip_cases[] = {
    {"each kind of what cannot be stored, and the good files packed",
     [](auto &t) {
         // A.TXT sorts before a.txt and is the one kept. The directory bad\dir takes F and G with
         // it but counts once, which makes six left out. A.TXT, GOOD.TXT and SUB/OK remain, one
         // byte each: the 3 bytes of the summary.
         make_tree(t, {{"GOOD.TXT", "g"}, {"a.txt", "1"}, {"A.TXT", "2"}, {"X\xFF", "3"}, {"LONGFILENAME.TXT", "4"},
                       {"SUB/OK", "5"}, {"bad\\dir/F", "6"}, {"bad\\dir/G", "7"}});
         ASSERT_EQ(make_symlink("GOOD.TXT", t + "/LINK"), 0);
         // Only the fifo is left out; SUB is still listed, because its name can be stored and OK
         // is in it.
         ASSERT_EQ(make_fifo(t + "/SUB/PIPE"), 0);
     },
     {}, 0,
     "bigfile: left out: ../tree/a.txt (its name differs only in case from ../tree/A.TXT)\n"
     "bigfile: left out: symlink in the tree: ../tree/LINK\n"
     "bigfile: left out: file name longer than 12 characters: ../tree/LONGFILENAME.TXT\n"
     "bigfile: left out: special file in the tree: ../tree/SUB/PIPE\n"
     "bigfile: left out: name not in UTF-8 (byte \\xFF): ../tree/X\xFF\n"
     "bigfile: left out: name cannot be stored in a DOS path: ../tree/bad\\dir\n",
     "3 files, 1 directory listed: 3 bytes packed into SIZE\n"
     "6 left out that could not be stored\n"
     "1 big file: torvask SET 1\n",
     {"SUB"}, {"0:A.TXT", "0:GOOD.TXT", "1:OK"}},
    {"a name that cannot be made a DOS name, with --dos-names=shorten",
     [](auto &t) { make_tree(t, {{"...", "dots"}, {"Long name.txt", "l"}}); },
     {"--dos-names=shorten"}, 0,
     "bigfile: left out: name cannot be made a DOS name: ../tree/...\n",
     "Long name.txt -> LONGNA~1.TXT\n"
     "1 file, 0 directories listed: 1 byte packed into SIZE\n"
     "1 name made short\n"
     "1 left out that could not be stored\n"
     "1 big file: torvask SET 1\n",
     {}, {"0:LONGNA~1.TXT"}},
    {"more than 64 directories still stop the pack, without the hint",
     [](auto &t) {
         std::map<std::string, std::string> files;
         // D0 to D64, 65 directories. They are taken in name order, where D10 comes before D2, so
         // the 65th and the one reported is D9, not D64.
         for (int i = 0; i < 65; ++i) files["D" + std::to_string(i) + "/F"] = "f";
         make_tree(t, files);
     },
     {}, 1,
     "bigfile: more than 64 directories to list (a set lists at most 64: torvask's own limit): ../tree/D9\n"
     "bigfile: pack stopped: 1 problem in the tree, nothing written\n"},
};

class PackSkip : public BigfileTest {};

TEST_F(PackSkip, WhatCannotBeStoredIsLeftOutAndCounted) {
    // The row on 64 directories is not here: its names are plain, so it runs on every platform.
    const windows_rows posix_only = {
        {"each kind of what cannot be stored, and the good files packed",
         "needs symbolic links, FIFOs and names no Windows name is"},
        {"a name that cannot be made a DOS name, with --dos-names=shorten", "a Windows name cannot end in a dot"},
    };
    std::string passed_over;
    for (const SkipCase &c : skip_cases) {
        if (passed_over_on_windows(posix_only, c.what, &passed_over)) continue;
        SCOPED_TRACE(c.what);
        std::string tree = fresh("tree"), out = fresh("out");
        c.prepare(tree);
        std::vector<std::string> args = {"pack", "../out/SET", "../tree", "--skip-unstorable"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        run_result r = bigfile(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        // A refusal must leave no big file behind, and there is then no set to read.
        if (c.status != 0) {
            EXPECT_EQ(list_tree(out), std::vector<std::string>{});
        } else {
            // Reading SET.000 alone is enough, as each row that succeeds expects one big file.
            std::string set = read_file(out + "/SET.000");
            std::string expected = c.out;
            size_t at = expected.find("SIZE");
            // The size of the set depends on how well it was compressed, so it is taken from the
            // file just written. The 4 is the length of the word SIZE, and replacing at npos would
            // throw, hence the check.
            if (at != std::string::npos) expected.replace(at, 4, std::to_string(set.size()));
            EXPECT_EQ(r.out, expected);
            expect_set(set, c.directories, c.entries);
            // What is left out as asked is no error: --quiet says nothing.
            args.push_back("--quiet");
            // The first run's SET.000 is still in place, and pack refuses to replace it without
            // --force.
            args.push_back("--force");
            run_result quiet = bigfile(args);
            EXPECT_EQ(quiet.status, 0);
            // Joined, the two streams are empty only if both are, so neither the left-out lines
            // nor the summary may appear.
            EXPECT_EQ(quiet.out + quiet.err, "");
        }
        // Both directories go before the next row, so no row meets the files of another.
        remove_tree(tree);
        remove_tree(out);
    }
    SKIP_PASSED_OVER(passed_over);
}

}  // namespace
