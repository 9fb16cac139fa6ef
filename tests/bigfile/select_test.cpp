// Selection: patterns and exclusions over the whole stored path, taken
// alike by list, test and extract, the entries left out walked past
// without a word; and extract --stdout, the data alone on standard output.
#include <algorithm>
#include <sstream>

#include "bigfile_fixture.h"

namespace {

using paths = std::vector<std::string>;

std::string truncated(const std::string &stream) { return stream.substr(0, stream.size() - 2); }

// The paths of a listing: the first word of each row, between the heading
// and the blank line before the directories.
paths listed(const std::string &out) {
    paths v;
    std::istringstream lines(out);
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && !line.empty()) v.push_back(line.substr(0, line.find(' ')));
    return v;
}

class Select : public BigfileTest {
protected:
    std::string wav = noise(2000, 1);
    // README.TXT, 123, 1234, DATA\A.TXT, DATA\AB.TXT, DATA\SOUND\B.WAV,
    // DATA\SOUND\C.WAV and a bad BAD.BIN, in that order; an empty listed
    // directory; B.WAV across both big files.
    void write_sample() {
        set_description set;
        set.directories = {"DATA", "DATA\\SOUND", "EMPTY"};
        set.entries = {{0, "README.TXT", literal_stream("readme")},  {0, "123", literal_stream("digits")},
                       {0, "1234", literal_stream("more digits")},   {1, "A.TXT", literal_stream(prose(300))},
                       {1, "AB.TXT", literal_stream("ab")},          {2, "B.WAV", literal_stream(wav)},
                       {2, "C.WAV", literal_stream("c")},            {0, "BAD.BIN", truncated(literal_stream("bad"))}};
        set.cuts = {set_stream(set).find("B.WAV") + 100};
        ASSERT_EQ(write_set(work, "L", set), 2);
    }
};

TEST_F(Select, PatternsMatchTheWholeStoredPathInAnyCaseWithEitherSeparator) {
    write_sample();
    struct Case {
        std::vector<std::string> args;  // after "list L"
        paths rows;
        int status;
        std::string err;
    } cases[] = {
        {{"readme.txt"}, {"README.TXT"}, 0, ""},
        {{"data/sound/c.wav"}, {"DATA\\SOUND\\C.WAV"}, 0, ""},
        {{"DATA\\A.TXT"}, {"DATA\\A.TXT"}, 0, ""},
        {{"*.wav"}, {"DATA\\SOUND\\B.WAV", "DATA\\SOUND\\C.WAV"}, 0, ""},
        {{"data\\*"}, {"DATA\\A.TXT", "DATA\\AB.TXT", "DATA\\SOUND\\B.WAV", "DATA\\SOUND\\C.WAV"}, 0, ""},
        {{"DATA\\?.TXT"}, {"DATA\\A.TXT"}, 0, ""},
        // Each entry once, in stored order, whatever the patterns' order.
        {{"data\\a*", "*.txt"}, {"README.TXT", "DATA\\A.TXT", "DATA\\AB.TXT"}, 0, ""},
        // The whole path: C.WAV alone names no entry; the others are done first.
        {{"C.WAV", "*.TXT"}, {"README.TXT", "DATA\\A.TXT", "DATA\\AB.TXT"}, 1, "bigfile: no entry matches C.WAV\n"},
        {{"*", "-x", "*.WAV", "-x", "bad*"}, {"README.TXT", "123", "1234", "DATA\\A.TXT", "DATA\\AB.TXT"}, 0, ""},
        {{"-x", "DATA\\*", "-x", "bad.bin"}, {"README.TXT", "123", "1234"}, 0, ""},
        // -x takes one pattern: what follows selects.
        {{"-x", "DATA\\*", "README.TXT"}, {"README.TXT"}, 0, ""},
        {{"bad.bin"}, {"BAD.BIN"}, 1, ""},
        // A bare number after NAME is the count; after --count it is a pattern.
        {{"123"}, {}, 1, "bigfile: L.002 is missing (the count says 123)\n"},
        {{"--count", "2", "123"}, {"123"}, 0, ""},
        {{"2", "123"}, {"123"}, 0, ""},
        {{"123*"}, {"123", "1234"}, 0, ""},
    };
    for (auto &c : cases) {
        std::vector<std::string> args = {"list", "L"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(args.back());
        run_result r = bigfile(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(listed(r.out), c.rows);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(Select, PatternsMatchTheNamesAsShownACharacterForEachQuestionMark) {
    set_description set;
    set.entries = {{0, "CAF\x82.TXT", literal_stream("e acute")}, {0, "CAFE.TXT", literal_stream("e")}};
    write_set(work, "N", set);
    struct Case {
        std::vector<std::string> args;  // after "list N"
        paths rows;
        int status;
        std::string err;
    } cases[] = {
        // 0x82 in code page 437, shown in UTF-8: one character.
        {{"caf?.txt"}, {"CAF\xC3\xA9.TXT", "CAFE.TXT"}, 0, ""},
        {{"CAF??.TXT"}, {}, 1, "bigfile: no entry matches CAF??.TXT\n"},
        {{"CAF\xC3\xA9.TXT"}, {"CAF\xC3\xA9.TXT"}, 0, ""},
        // As stored: the byte alone.
        {{"--raw-names", "CAF?.TXT"}, {"CAF\\x82.TXT", "CAFE.TXT"}, 0, ""},
        {{"--raw-names", "CAF\xC3\xA9.TXT"}, {}, 1, "bigfile: no entry matches CAF\xC3\xA9.TXT\n"},
    };
    for (auto &c : cases) {
        std::vector<std::string> args = {"list", "N"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(args.back());
        run_result r = bigfile(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(listed(r.out), c.rows);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(Select, BracketsLettersOfTheCodePageInEitherCaseAndDirectoriesThatTakeAllBelowThem) {
    set_description set;
    set.directories = {"DOCS", "DOCS\\GUIDE"};
    // 0x8E is "\xC3\x84" and 0x84 "\xC3\xA4" in code page 437.
    set.entries = {{1, "ABOUT.TXT", literal_stream("a")}, {2, "INTRO.TXT", literal_stream("i")},
                   {1, "MISC.TXT", literal_stream("m")},  {0, "\x8ERGER.TXT", literal_stream("r")},
                   {0, "\x84PFEL", literal_stream("p")},  {0, "NOISE.WAV", literal_stream("n")}};
    write_set(work, "P", set);
    const std::string upper_a = "\xC3\x84RGER.TXT", lower_a = "\xC3\xA4PFEL";
    struct Case {
        std::vector<std::string> args;  // after "list P"
        paths rows;
        int status;
    } cases[] = {
        {{"docs/[ag]*"}, {"DOCS\\ABOUT.TXT", "DOCS\\GUIDE\\INTRO.TXT"}, 0},
        {{"DOCS\\[!ag]*"}, {"DOCS\\MISC.TXT"}, 0},
        {{"docs/[l-n]isc.txt"}, {"DOCS\\MISC.TXT"}, 0},
        {{"DOCS"}, {"DOCS\\ABOUT.TXT", "DOCS\\GUIDE\\INTRO.TXT", "DOCS\\MISC.TXT"}, 0},
        {{"docs/guide"}, {"DOCS\\GUIDE\\INTRO.TXT"}, 0},
        {{"docs/"}, {"DOCS\\ABOUT.TXT", "DOCS\\GUIDE\\INTRO.TXT", "DOCS\\MISC.TXT"}, 0},
        {{"DOC"}, {}, 1},
        {{"-x", "docs"}, {upper_a, lower_a, "NOISE.WAV"}, 0},
        {{"*", "-x", "docs/guide"}, {"DOCS\\ABOUT.TXT", "DOCS\\MISC.TXT", upper_a, lower_a, "NOISE.WAV"}, 0},
        {{"*.wav"}, {"NOISE.WAV"}, 0},
        {{"\xC3\xA4*"}, {upper_a, lower_a}, 0},
        {{"\xC3\x84*"}, {upper_a, lower_a}, 0},
        {{"[\xC3\xA4\xC3\xB6]rger.txt"}, {upper_a}, 0},
        {{"[*]"}, {}, 1},
        // As stored, the pattern's UTF-8 is not the byte; ASCII still folds.
        {{"--raw-names", "\xC3\xA4*"}, {}, 1},
        {{"--raw-names", "?rger.txt"}, {"\\x8ERGER.TXT"}, 0},
    };
    for (auto &c : cases) {
        std::vector<std::string> args = {"list", "P"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(args.back());
        run_result r = bigfile(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(listed(r.out), c.rows);
    }
    // test, extract and compare take the same entries.
    EXPECT_EQ(bigfile({"test", "P", "docs"}).out, "P: 3 entries, all good\n");
    std::string dest = fresh("dest");
    run_result x = bigfile({"extract", "P", "DOCS", "\xC3\xA4*", "-C", "../dest"});
    EXPECT_EQ(x.out, "5 entries extracted (5 bytes)\n");
    EXPECT_EQ(list_tree(dest), (paths{"DOCS/", "DOCS/ABOUT.TXT", "DOCS/GUIDE/", "DOCS/GUIDE/INTRO.TXT", "DOCS/MISC.TXT",
                                      upper_a, lower_a}));
    EXPECT_EQ(bigfile({"compare", "P", "../dest", "-x", "NOISE.WAV", "--extra"}).out,
              "P: 5 entries, all the same under ../dest\n");
}

TEST_F(Select, TestAndExtractTakeTheSameEntriesAndTheOthersAreNotDecoded) {
    write_sample();
    std::vector<std::string> parts = read_big_files(work, "L");
    std::string wav_size = std::to_string(literal_stream(wav).size() + literal_stream("c").size());
    run_result l = bigfile({"list", "L", "*.WAV"});
    EXPECT_EQ(l.status, 0);
    EXPECT_NE(l.out.find("\n2 entries (0 bad), " + wav_size + " bytes compressed, 2001 bytes decoded, "),
              std::string::npos)
        << l.out;

    EXPECT_EQ(bigfile({"test", "L", "*.wav"}).out, "L: 2 entries, all good\n");
    // Numbered by their place in the set.
    run_result t = bigfile({"test", "L", "bad.bin", "readme.txt"});
    EXPECT_EQ(t.status, 1);
    EXPECT_EQ(t.out,
              "bad entry 8, BAD.BIN (data in L.001): compressed data truncated or corrupt\n"
              "L: 2 entries, 1 bad\n");

    // Only the directories of the entries taken are made.
    std::string dest = fresh("dest");
    run_result x = bigfile({"extract", "L", "data\\sound\\*", "-C", "../dest"});
    EXPECT_EQ(x.status, 0) << x.err;
    EXPECT_EQ(x.out, "2 entries extracted (2001 bytes)\n");
    EXPECT_EQ(list_tree(dest), (paths{"DATA/", "DATA/SOUND/", "DATA/SOUND/B.WAV", "DATA/SOUND/C.WAV"}));
    EXPECT_EQ(read_file(dest + "/DATA/SOUND/B.WAV"), wav);
    run_result none = bigfile({"extract", "L", "-x", "*", "-C", "../none"});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "0 entries extracted (0 bytes)\n");
    EXPECT_EQ(list_tree(root + "/none"), paths{});
    EXPECT_EQ(read_big_files(work, "L"), parts);
}

TEST_F(Select, StdoutHoldsTheDataAloneInStoredOrderAndNothingIsWritten) {
    std::string a = prose(700), b = noise(9000, 4), third = "third";
    struct Case {
        const char *what;
        bool b_bad;                     // B.BIN's stream cut short
        std::vector<std::string> args;  // after "extract X"
        std::string shell;              // standard output appended to this file, or ""
        std::string out;                // with b_bad, a prefix of b comes between its two entries
        int status;
        std::string err;
    } cases[] = {
        {"every entry", false, {"-p"}, "", a + b + third, 0, ""},
        {"in stored order", false, {"--stdout", "c", "d/b.bin"}, "", b + third, 0, ""},
        {"a pattern that matches none", false, {"-p", "A.TXT", "NONE"}, "", a, 1, "bigfile: no entry matches NONE\n"},
        {"a bad entry between good ones", true, {"-p"}, "", a + third, 1,
         "bigfile: D\\B.BIN: compressed data truncated or corrupt\n"},
        {"into a big file of the set", false, {"-p"}, "X.001", "", 1,
         "bigfile: standard output is X.001, a big file of the set being read\n"},
        {"into a full disk", false, {"-p"}, "/dev/full", "", 1,
         "cannot write to standard output: No space left on device\n"},
    };
    const windows_rows posix_only = {{"into a full disk", "needs /dev/full"}};
    std::string passed_over;
    for (auto &c : cases) {
        if (passed_over_on_windows(posix_only, c.what, &passed_over)) continue;
        SCOPED_TRACE(c.what);
        remove_tree(work);
        make_directory(work, 0755);
        set_description set;
        set.directories = {"D"};
        std::string b_stream = literal_stream(b);
        set.entries = {{0, "A.TXT", literal_stream(a)}, {1, "B.BIN", c.b_bad ? truncated(b_stream) : b_stream},
                       {0, "C", literal_stream(third)}};
        set.cuts = {set_stream(set).find("B.BIN") + 3000};
        write_set(work, "X", set);
        std::vector<std::string> parts = read_big_files(work, "X");
        std::vector<std::string> args = {"extract", "X"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        launch_options data;
        data.out_is_data = true;
        data.out_append_to = c.shell.empty() || c.shell[0] == '/' ? c.shell : work + "/" + c.shell;
        run_result r = run_binary(bigfile_binary(), work, args, {{"TMP", tmp}}, data);
        EXPECT_EQ(r.status, c.status);
        if (c.b_bad) {
            // The bad entry's data up to its fault, then the next entry whole.
            ASSERT_GE(r.out.size(), a.size() + third.size());
            size_t middle = r.out.size() - a.size() - third.size();
            EXPECT_TRUE(r.out.substr(0, a.size()) == a);
            EXPECT_TRUE(r.out.substr(a.size(), middle) == b.substr(0, middle));
            EXPECT_EQ(r.out.substr(a.size() + middle), third);
        } else {
            EXPECT_TRUE(r.out == c.out) << r.out.size() << " bytes on standard output";
        }
        if (c.shell == "/dev/full") {
            // Whichever entry meets the full buffer first: one message.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_EQ(r.err.substr(0, 9), "bigfile: ");
            EXPECT_GE(r.err.size(), c.err.size());
            EXPECT_EQ(r.err.substr(r.err.size() - c.err.size()), c.err);
        } else {
            EXPECT_EQ(r.err, c.err);
        }
        // No file and no directory, in the set's directory or elsewhere.
        EXPECT_EQ(list_tree(work), (paths{"X.000", "X.001"}));
        EXPECT_EQ(read_big_files(work, "X"), parts);
        EXPECT_EQ(list_tree(tmp), paths{});
    }
    // Nothing to do with files.
    for (const char *files_only : {"-C", "--overwrite", "--skip-existing", "--verbose"}) {
        SCOPED_TRACE(files_only);
        std::vector<std::string> args = {"extract", "X", "-p", files_only};
        if (files_only == std::string("-C")) args.push_back("../dest");
        run_result r = bigfile(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
    }
    SKIP_PASSED_OVER(passed_over);
}

}  // namespace
