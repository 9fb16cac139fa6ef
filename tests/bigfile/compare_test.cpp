// compare: each entry decoded and held against its file under DIR, a line
// for each that is not the same, the files no entry names with --extra,
// and the status that says whether all were the same.
#include <functional>

#include "bigfile_fixture.h"

namespace {

// The fixture writes the same contents twice: packed as set S in the work directory, and as plain
// files in a tree beside it. A test then spoils the tree or the command line and holds the output
// and status against exact expectations. Both copies draw on the same fields and literals, so a
// change to one helper needs the same change in the other.
class Compare : public BigfileTest {
protected:
    // Shared by both helpers so that entry and file agree byte for byte. It must stay longer than
    // 1500 bytes, as one case changes the byte at that offset.
    std::string big = noise(3000, 7);
    // S.000 and S.001: A.TXT, DOCS\B.BIN (across the cut), DOCS\README.TXT,
    // and with `bad` a last entry BAD.BIN whose stream is cut short.
    void write_sample(bool bad = false) {
        set_description set;
        set.directories = {"DOCS"};
        // The number before each name is the directory's place in the list counted from 1, with 0
        // for the root: {1, "B.BIN"} is DOCS\B.BIN and {0, "A.TXT"} is A.TXT.
        set.entries = {{0, "A.TXT", literal_stream("hello")},
                       {1, "B.BIN", literal_stream(big)},
                       {1, "README.TXT", literal_stream("read me")}};
        // The bad entry comes last and loses the final two bytes of its stream, so the three
        // before it still decode and the tests can expect them to be the same.
        if (bad) {
            std::string stream = literal_stream("bad");
            set.entries.push_back({0, "BAD.BIN", stream.substr(0, stream.size() - 2)});
        }
        // The offset is looked up in the finished stream, so this must follow the last change to
        // the entries. It counts from the name, not from the data, and lands inside the 3000 byte
        // entry. One cut makes two big files.
        set.cuts = {set_stream(set).find("B.BIN") + 1000};
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(write_set(work, "S", set), 2);
    }
    // The tree the sample holds, as extract writes it.
    std::string write_tree(const std::string &name) {
        std::string dir = fresh(name);
        make_tree(dir, {{"A.TXT", "hello"}, {"DOCS/B.BIN", big}, {"DOCS/README.TXT", "read me"}});
        return dir;
    }
};

TEST_F(Compare, ALineForEachEntryThatIsNotTheSameAndTheStatusSaysWhetherAllAre) {
    write_sample();
    std::string changed = big;
    // Flipping one bit changes the byte whatever the noise put there, and keeps the length, so the
    // result is a difference at 1500 and not an early end.
    changed[1500] ^= 1;
    struct Case {
        const char *what;
        // Applied to a tree that matches the set, so each expected line comes from this one
        // change.
        std::function<void(const std::string &tree)> change;
        std::vector<std::string> args;  // after "compare S ../tree"
        std::string out;
        int status;
    } cases[] = {
        {"the same tree", [](auto &) {}, {}, "S: 3 entries, all the same under ../tree\n", 0},
        {"a byte changed, across the cut", [&](auto &t) { write_file(t + "/DOCS/B.BIN", changed); }, {},
         "../tree/DOCS/B.BIN: differs at byte 1500\n"
         "S: 3 entries under ../tree: 2 the same, 1 different, 0 missing, 0 failed\n", 1},
        {"a file cut short", [](auto &t) { write_file(t + "/A.TXT", "hel"); }, {},
         "../tree/A.TXT: differs at byte 3: the file ends there\n"
         "S: 3 entries under ../tree: 2 the same, 1 different, 0 missing, 0 failed\n", 1},
        {"a file that goes on", [](auto &t) { write_file(t + "/A.TXT", "hello!"); }, {},
         "../tree/A.TXT: differs at byte 5: the entry ends there\n"
         "S: 3 entries under ../tree: 2 the same, 1 different, 0 missing, 0 failed\n", 1},
        {"an empty file", [](auto &t) { write_file(t + "/A.TXT", ""); }, {},
         "../tree/A.TXT: differs at byte 0: the file ends there\n"
         "S: 3 entries under ../tree: 2 the same, 1 different, 0 missing, 0 failed\n", 1},
        {"a file and a directory missing",
         [](auto &t) {
             // Two entries go with the directory. Each is reported by its own line and the
             // directory gets none, which makes three missing with A.TXT.
             remove_tree(t + "/DOCS");
             remove_tree(t + "/A.TXT");
         },
         {},
         "../tree/A.TXT: missing\n../tree/DOCS/B.BIN: missing\n../tree/DOCS/README.TXT: missing\n"
         "S: 3 entries under ../tree: 0 the same, 0 different, 3 missing, 0 failed\n", 1},
        {"a directory where a file was",
         [](auto &t) {
             // The file has to go before a directory can take its name. The result counts as
             // failed, neither different nor missing.
             remove_tree(t + "/A.TXT");
             make_directory(t + "/A.TXT", 0755);
         },
         {},
         "../tree/A.TXT: not a regular file\n"
         "S: 3 entries under ../tree: 2 the same, 0 different, 0 missing, 1 failed\n", 1},
        {"names in another case are the files extract would write over",
         [](auto &t) {
             remove_tree(t + "/DOCS");
             // Readme.txt keeps its contents and so counts as the same, with A.TXT making two. The
             // expected offset 0 relies on the noise not beginning with "o".
             make_tree(t, {{"docs/b.bin", "other"}, {"docs/Readme.txt", "read me"}});
         },
         {},
         // As the host names it; Windows, which folds case itself, keeps the stored spelling.
         std::string(on_windows ? "../tree/DOCS/B.BIN" : "../tree/docs/b.bin") + ": differs at byte 0\n"
         "S: 3 entries under ../tree: 2 the same, 1 different, 0 missing, 0 failed\n", 1},
        {"files no entry names, with --extra",
         [](auto &t) { make_tree(t, {{"NEW", "n"}, {"DOCS/MORE/X", "x"}}, {"EMPTY"}); }, {"--extra"},
         "../tree/DOCS/MORE/X: extra\n../tree/NEW: extra\n"
         "S: 3 entries under ../tree: 3 the same, 0 different, 0 missing, 0 failed, 2 extra\n", 1},
        {"and without it they are no difference",
         [](auto &t) { make_tree(t, {{"NEW", "n"}}); }, {}, "S: 3 entries, all the same under ../tree\n", 0},
        {"a pattern selects the entries, and the extra files",
         [](auto &t) {
             remove_tree(t + "/A.TXT");
             make_tree(t, {{"NEW", "n"}, {"DOCS/X", "x"}});
         },
         {"docs/*", "--extra"},
         "../tree/DOCS/X: extra\n"
         "S: 2 entries under ../tree: 2 the same, 0 different, 0 missing, 0 failed, 1 extra\n", 1},
        {"an excluded entry is not compared",
         [](auto &t) { remove_tree(t + "/A.TXT"); }, {"-x", "a.txt"}, "S: 2 entries, all the same under ../tree\n", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::string tree = write_tree("tree");
        c.change(tree);
        std::string before;
        // One expectation serves both job counts, so the order of the lines may not depend on
        // which worker finishes first.
        for (const char *jobs : {"1", "4"}) {
            std::vector<std::string> args = {"compare", "S", "../tree", "-j", jobs};
            args.insert(args.end(), c.args.begin(), c.args.end());
            run_result r = bigfile(args);
            EXPECT_EQ(r.out, c.out) << "-j " << jobs;
            // Differences, missing files and failed entries are results and go to standard output;
            // standard error stays empty even when the status is 1.
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.status, c.status);
        }
        remove_tree(tree);
    }
}

TEST_F(Compare, ABadEntryTheSetsOwnFilesAndWhatCannotBeCompared) {
    write_sample(true);
    std::string tree = write_tree("tree");
    // The file holds the full text, so the failure can come only from the entry's stream and not
    // from a missing file.
    write_file(tree + "/BAD.BIN", "bad");
    run_result r = bigfile({"compare", "S", "../tree"});
    EXPECT_EQ(r.out,
              "../tree/BAD.BIN: bad entry BAD.BIN: compressed data truncated or corrupt\n"
              "S: 4 entries under ../tree: 3 the same, 0 different, 0 missing, 1 failed\n");
    EXPECT_EQ(r.status, 1);

    // The set under DIR: its big files are no extra files.
    std::string here = fresh("here");
    make_tree(here, {{"A.TXT", "hello"}, {"DOCS/B.BIN", big}, {"DOCS/README.TXT", "read me"}, {"BAD.BIN", "bad"}});
    for (const char *part : {"S.000", "S.001"}) write_file(here + "/" + part, read_file(work + "/" + part));
    // Run inside the copy so that DIR is the set's own directory. BAD.BIN is there too: excluding
    // its entry must not turn its file into an extra one.
    r = run_binary(bigfile_binary(), here, {"compare", "S", ".", "--extra", "-x", "bad.bin"}, {{"TMP", tmp}});
    EXPECT_EQ(r.out, "S: 3 entries, all the same under .\n");
    EXPECT_EQ(r.status, 0);

    struct Case {
        std::vector<std::string> args;
        std::string err;
        int status;
    } cases[] = {
        {{"compare", "S"}, "bigfile: compare needs the NAME of a set and a DIR\n", 2},
        {{"compare", "S", ""}, "bigfile: DIR may not be an empty name\n", 2},
        {{"compare", "S", "../nowhere"}, "bigfile: cannot enter directory ../nowhere: No such file or directory\n", 1},
        {{"compare", "S", "../tree", "NONE"}, "bigfile: no entry matches NONE\n", 1},
        // DIR stands where a bare COUNT would: a number there is a directory.
        {{"compare", "S", "2"}, "bigfile: cannot enter directory 2: No such file or directory\n", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.back());
        run_result u = bigfile(c.args);
        EXPECT_EQ(u.status, c.status);
        // Only the beginning is compared, so a message may go on after the expected text.
        EXPECT_EQ(u.err.substr(0, c.err.size()), c.err);
    }
}

// What cannot be read is a line of its own, with the system's reason, and
// never taken for a difference or for a file that is missing.
TEST_F(Compare, AFileOrDirectoryThatCannotBeReadSaysWhy) {
    write_sample();
    std::string tree = write_tree("tree");
    make_tree(tree, {{"DOCS/MORE/X", "x"}});
    chmod((tree + "/A.TXT").c_str(), 0);
    chmod((tree + "/DOCS/MORE").c_str(), 0);
    std::string why_not;
    // Run without privileges because root would read both in spite of mode 0.
    run_result r = bigfile_unprivileged({"compare", "S", "../tree", "--extra"}, &why_not);
    // The modes come back before any check or skip can leave the test, so that the tree can be
    // removed afterwards.
    chmod((tree + "/A.TXT").c_str(), 0644);
    chmod((tree + "/DOCS/MORE").c_str(), 0755);
    if (!why_not.empty()) GTEST_SKIP() << why_not;
    // X lies in the unreadable directory and is never seen, hence 0 extra; the directory itself is
    // reported on standard error and still makes the status 1.
    EXPECT_EQ(r.out,
              "../tree/A.TXT: cannot open: Permission denied\n"
              "S: 3 entries under ../tree: 2 the same, 0 different, 0 missing, 1 failed, 0 extra\n");
    EXPECT_EQ(r.err, "bigfile: cannot read directory ../tree/DOCS/MORE: Permission denied\n");
    EXPECT_EQ(r.status, 1);
}

// The names of the files are those extract writes: UTF-8 from code page
// 437, or the stored bytes with --raw-names.
TEST_F(Compare, RawNamesCompareWithWhatExtractRawNamesWrites) {
    if (on_windows) GTEST_SKIP() << "a name there is characters: a level that is not UTF-8 is read in code page 437 either way";
    set_description set;
    // Byte 82 is é in code page 437, which is C3 A9 in UTF-8.
    set.entries = {{0, "CAF\x82", literal_stream("e")}};
    write_set(work, "R", set);
    std::string tree = fresh("tree");
    write_file(tree + "/CAF\x82", "e");
    run_result raw = bigfile({"compare", "R", "../tree", "--raw-names", "--extra"});
    EXPECT_EQ(raw.out, "R: 1 entry, all the same under ../tree\n");
    EXPECT_EQ(raw.status, 0);
    // Without the option the entry is looked for under its UTF-8 name and is missing, while the
    // file named by the raw byte belongs to no entry and becomes extra, its byte shown as an
    // escape.
    run_result shown = bigfile({"compare", "R", "../tree", "--extra"});
    EXPECT_EQ(shown.out,
              "../tree/CAF\xC3\xA9: missing\n../tree/CAF\\x82: extra\n"
              "R: 1 entry under ../tree: 0 the same, 0 different, 1 missing, 0 failed, 1 extra\n");
    EXPECT_EQ(shown.status, 1);
}

TEST_F(Compare, JsonHoldsEveryEntryAndTheExtraFiles) {
    write_sample();
    std::string tree = write_tree("tree");
    // "help" and "hello" agree in bytes 0 to 2, so the difference is at 3.
    write_file(tree + "/A.TXT", "help");
    write_file(tree + "/NEW", "n");
    remove_tree(tree + "/DOCS/README.TXT");
    // One entry for each result: A.TXT differs, B.BIN is the same, README.TXT is missing, 1 + 1 +
    // 1 = 3. The extra file is counted apart from them. "path" keeps the stored backslash, doubled
    // by JSON, while "file" has the host's form.
    std::string expected =
        "{\"set\": \"S\", \"directory\": \"../tree\",\n"
        " \"entries\": [\n"
        "  {\"path\": \"A.TXT\", \"file\": \"../tree/A.TXT\", \"result\": \"differs\", \"differs_at\": 3, \"error\": null},\n"
        "  {\"path\": \"DOCS\\\\B.BIN\", \"file\": \"../tree/DOCS/B.BIN\", \"result\": \"same\", \"differs_at\": null, \"error\": null},\n"
        "  {\"path\": \"DOCS\\\\README.TXT\", \"file\": \"../tree/DOCS/README.TXT\", \"result\": \"missing\", \"differs_at\": null, \"error\": null}],\n"
        " \"extra\": [\"../tree/NEW\"],\n"
        " \"totals\": {\"entries\": 3, \"same\": 1, \"differ\": 1, \"missing\": 1, \"bad\": 0, \"extra\": 1},\n"
        " \"stopped\": null}\n";
    for (const char *jobs : {"1", "3"}) {
        run_result r = bigfile({"compare", "S", "../tree", "--json", "--extra", "-j", jobs});
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.status, 1);
    }
}

}  // namespace
