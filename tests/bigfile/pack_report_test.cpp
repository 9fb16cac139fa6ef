// Every problem of a tree in one run: each path and its reason on a line
// of its own in walk order, then the count, and nothing written.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "bigfile_fixture.h"

namespace {

// Builds one directory level for each letter, with a slash after each, so the caller picks where
// the path falls in walk order as well as how long it is.
std::string levels(const char *letters, size_t length) {
    std::string path;
    for (const char *l = letters; *l; ++l) path += std::string(length, *l) + "/";
    return path;
}

// The slash at the end makes the string itself 260 characters, so a name of four added to it gives
// 264. D to G sort after C:X and before LONGERNAME.TXT, which fixes where its lines come in the
// report. It must stay above report_cases, whose expected text is built from it when the program
// starts.
const std::string deep = levels("DEFG", 64);  // 4 levels, 259 with their separators

// One tree and the exact report it must give. The output directory is not passed to prepare, since
// it starts empty in every row and has to end so.
struct ReportCase {
    const char *what;
    std::function<void(const std::string &tree)> prepare;
    std::vector<std::string> args;  // after "pack ../out/SET ../tree"
    std::string err;                // the whole of standard error
};

const ReportCase report_cases[] = {
    {"six long names",
     [](auto &t) {
         // LONGNAME1.TXT has 13 characters, one too many. OK.TXT is storable and gets no line, so
         // seven files give six problems.
         make_tree(t, {{"LONGNAME1.TXT", "1"}, {"LONGNAME2.TXT", "2"}, {"LONGNAME3.TXT", "3"}, {"OK.TXT", "ok"},
                       {"S/LONGNAME4.TXT", "4"}, {"S/LONGNAME5.TXT", "5"}, {"S/T/LONGNAME6.TXT", "6"}});
     },
     {},
     "bigfile: file name longer than 12 characters: ../tree/LONGNAME1.TXT (--dos-names=shorten makes it 8.3)\n"
     "bigfile: file name longer than 12 characters: ../tree/LONGNAME2.TXT (--dos-names=shorten makes it 8.3)\n"
     "bigfile: file name longer than 12 characters: ../tree/LONGNAME3.TXT (--dos-names=shorten makes it 8.3)\n"
     "bigfile: file name longer than 12 characters: ../tree/S/LONGNAME4.TXT (--dos-names=shorten makes it 8.3)\n"
     "bigfile: file name longer than 12 characters: ../tree/S/LONGNAME5.TXT (--dos-names=shorten makes it 8.3)\n"
     "bigfile: file name longer than 12 characters: ../tree/S/T/LONGNAME6.TXT (--dos-names=shorten makes it 8.3)\n"
     "bigfile: pack stopped: 6 problems in the tree, nothing written (--skip-unstorable leaves out what cannot be stored)\n"},
    {"every kind at once, in walk order",
     [](auto &t) {
         // Names come out in byte order, capitals before small letters and the euro sign's bytes
         // last. The file under HHHH/deeper gets no line of its own: the path is reported once, at
         // the directory where it first grows too long.
         std::map<std::string, std::string> files = {
             {"A", "1"}, {"a", "2"}, {"A\\B", "3"}, {"C:X", "4"}, {"LONGERNAME.TXT", "5"}, {"X\xFF", "6"},
             {"\xE2\x82\xAC", "7"}, {"ok", "8"},
             {deep + "ABCD", "a destination of 264"}, {deep + "HHHH/deeper/F", "below a directory path of 264"}};
         // M10 to M75, two digits each so that name order is number order. Two directories are
         // listed earlier, so M10 to M72, 63 more, bring the count to 65. M73 to M75 are past the
         // limit too, but the limit is reported once.
         for (int i = 10; i < 76; ++i) files["many/M" + std::to_string(i) + "/F"] = "f";
         // The directory is empty until the link below is put in it.
         make_tree(t, files, {"bad\\dir"});
         ASSERT_EQ(make_symlink("ok", (t + "/link")), 0);
         ASSERT_EQ(make_fifo((t + "/pipe")), 0);
         // Shows that the walk goes on inside a directory whose own name is refused: both the
         // directory and the link have a line. The target x does not exist there, and the link is
         // reported like any other.
         ASSERT_EQ(make_symlink("x", (t + "/bad\\dir/inner")), 0);
     },
     {},
     "bigfile: names differ only in case: ../tree/A and ../tree/a\n"
     "bigfile: name cannot be stored in a DOS path: ../tree/A\\B\n"
     "bigfile: name cannot be stored in a DOS path: ../tree/C:X\n"
     "bigfile: destination path longer than 259 characters: ../tree/" + deep + "ABCD\n"
     "bigfile: directory path longer than 259 characters: ../tree/" + deep + "HHHH\n"
     "bigfile: file name longer than 12 characters: ../tree/LONGERNAME.TXT (--dos-names=shorten makes it 8.3)\n"
     "bigfile: name not in UTF-8 (byte \\xFF): ../tree/X\xFF (--raw-names stores the host bytes as they are)\n"
     "bigfile: name cannot be stored in a DOS path: ../tree/bad\\dir\n"
     "bigfile: symlink in the tree: ../tree/bad\\dir/inner (pack stopped; leave it out with --exclude)\n"
     "bigfile: symlink in the tree: ../tree/link (pack stopped; leave it out with --exclude)\n"
     // D...G and deeper are listed before many/M10: M72 is the 65th.
     "bigfile: more than 64 directories to list (a set lists at most 64: torvask's own limit): ../tree/many/M72\n"
     "bigfile: special file in the tree: ../tree/pipe (pack stopped; leave it out with --exclude)\n"
     "bigfile: name not in code page 437 (\"\xE2\x82\xAC\"): ../tree/\xE2\x82\xAC"
     " (--raw-names stores the host bytes as they are)\n"
     "bigfile: pack stopped: 13 problems in the tree, nothing written (--skip-unstorable leaves out the 12 that cannot be stored)\n"},
    {"names DOS could not hold among the others with --dos-names",
     [](auto &t) {
         // LONGDIRNAME has 11 characters, within the limit of 12 but more than the eight of 8.3,
         // so it is --dos-names that refuses it. F below it is a good name and adds no line.
         make_tree(t, {{"A B", "1"}, {"LONGDIRNAME/F", "2"}, {"OK.TXT", "3"}});
         ASSERT_EQ(make_symlink("OK.TXT", (t + "/link")), 0);
     },
     {"--dos-names"},
     "bigfile: name DOS could not hold (holds a space): ../tree/A B\n"
     "bigfile: name DOS could not hold (not 8.3): ../tree/LONGDIRNAME\n"
     "bigfile: symlink in the tree: ../tree/link (pack stopped; leave it out with --exclude)\n"
     "bigfile: pack stopped: 3 problems in the tree, nothing written (--skip-unstorable leaves out what cannot be stored)\n"},
    {"no tree at all: no count", [](auto &t) { remove_tree(t); }, {}, "bigfile: cannot pack ../tree: No such file or directory\n"},
};

class PackReport : public BigfileTest {};

TEST_F(PackReport, EveryProblemOfTheTreeIsListedInOneRun) {
    // The keys repeat the what texts above and have to change with them. A row is passed over
    // whole, even if only some of its names are impossible on Windows.
    const windows_rows posix_only = {
        {"every kind at once, in walk order",
         "names that differ only in case, \\ and : in names, a name not in UTF-8, symbolic links and FIFOs"},
        {"names DOS could not hold among the others with --dos-names", "needs symbolic links"},
    };
    // Gathers the rows passed over; it is handed on after the loop, so the remaining rows are
    // checked first.
    std::string passed_over;
    for (const ReportCase &c : report_cases) {
        if (passed_over_on_windows(posix_only, c.what, &passed_over)) continue;
        SCOPED_TRACE(c.what);
        std::string tree = fresh("tree"), out = fresh("out");
        c.prepare(tree);
        std::vector<std::string> args = {"pack", "../out/SET", "../tree"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        run_result r = bigfile(args);
        EXPECT_EQ(r.status, 1);
        // Compares the whole text, not a part of it, so a line too many, a changed order or a
        // wrong count fails as well.
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(list_tree(out), std::vector<std::string>{}) << "nothing written";
        // In the last row prepare has already removed the tree, so this call gets a path that is
        // gone.
        remove_tree(tree);
        remove_tree(out);
    }
    SKIP_PASSED_OVER(passed_over);
}

}  // namespace
