// -x (--exclude): the patterns of every command (pattern.h) on the path
// below DIR, "/" between levels; a directory that matches is left out with
// all below it, unwalked.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "bigfile_fixture.h"

namespace {

// Packs small trees with exclude options and checks what the set then holds. Each row of the table
// builds a tree, gives the options, and states the directories and files that must remain. One
// test runs the rows in turn: it packs into a fresh directory, parses the big file written, and
// compares both lists in order. A row's entries point into its own directories list, so the two
// must be changed together.
struct ExcludeCase {
    const char *what;
    std::function<void(const std::string &tree)> prepare;
    std::vector<std::string> args;  // -x or --exclude and a pattern, each time
    std::vector<std::string> directories;  // as the set lists them
    std::vector<std::string> entries;      // "directory index:name"
};

const ExcludeCase exclude_cases[] = {
    {"a file, at the top only",
     [](auto &t) { make_tree(t, {{"A", "a"}, {"B.BAK", "b"}, {"SUB/B.BAK", "c"}}); }, {"--exclude", "B.BAK"}, {"SUB"},
     {"0:A", "1:B.BAK"}},
    {"a directory with a symlink and a FIFO inside",
     [](auto &t) {
         // CACHE holds things besides a plain file, so the empty error output the test demands
         // also shows that nothing was said about them.
         make_tree(t, {{"A", "a"}, {"CACHE/X", "x"}});
         ASSERT_EQ(make_symlink("X", (t + "/CACHE/LINK")), 0);
         ASSERT_EQ(make_fifo((t + "/CACHE/PIPE")), 0);
     },
     {"-x", "CACHE"}, {}, {"0:A"}},
    {"a pattern across levels: * matches /",
     [](auto &t) { make_tree(t, {{"A.BAK", "1"}, {"K", "2"}, {"S/B.BAK", "3"}, {"S/T/C.BAK", "4"}, {"S/T/D", "5"}}); },
     {"--exclude", "*.BAK"}, {"S\\T"}, {"0:K", "1:D"}},
    {"a pattern for levels below one directory",
     [](auto &t) {
         make_tree(t, {{"OBJ/A", "1"}, {"SRC/OBJ/B", "2"}, {"SRC/X/OBJ/C", "3"}, {"SRC/X/Y/OBJ/D", "4"},
                       {"SRC/X/E", "5"}});
     },
     // SRC/X/Y, which holds only OBJ, is left empty and listed so.
     {"-x", "SRC/*/OBJ"}, {"OBJ", "SRC\\OBJ", "SRC\\X", "SRC\\X\\Y"}, {"1:A", "2:B", "3:E"}},
    {"patterns given twice both hold, with a bracket class",
     [](auto &t) {
         // LOGA stays because A is outside [0-9]; it shows the class is not read as a plain
         // wildcard.
         make_tree(t, {{"LOG1", "1"}, {"LOG2", "2"}, {"LOGA", "3"}, {"TMP/X", "4"}});
         ASSERT_EQ(make_symlink("LOGA", (t + "/TMP/LINK")), 0);
     },
     {"-x", "LOG[0-9]", "--exclude", "TMP"}, {}, {"0:LOGA"}},
    {"names that differ only in case are left out together, and do not collide",
     [](auto &t) { make_tree(t, {{"a.txt", "1"}, {"A.TXT", "2"}, {"B", "3"}}); }, {"-x", "A.TXT"}, {}, {"0:B"}},
    {"letters in either case, those of the code page too",
     [](auto &t) {
         // The bytes are UTF-8 for a capital and a small a-umlaut; the pattern has the small one
         // and must take both. A hex escape swallows every hex digit after it, so a name going on
         // with A to F would need its literal split.
         make_tree(t, {{"NOISE.WAV", "1"}, {"quiet.wav", "2"}, {"\xC3\x84RGER", "3"}, {"\xC3\xA4rger2", "4"},
                       {"KEEP", "5"}});
     },
     {"-x", "*.wav", "-x", "\xC3\xA4*"}, {}, {"0:KEEP"}},
    {"a bracket with a range, or not in it",
     [](auto &t) { make_tree(t, {{"DOCS/ABOUT", "1"}, {"DOCS/GUIDE", "2"}, {"DOCS/MISC", "3"}}); },
     {"-x", "docs/[!a-g]*"}, {"DOCS"}, {"1:ABOUT", "1:GUIDE"}},
    {"a directory named with a backslash, in another case",
     [](auto &t) { make_tree(t, {{"A", "a"}, {"SRC/LIB/X", "x"}, {"SRC/Y", "y"}}); }, {"-x", "src\\lib"}, {"SRC"},
     {"0:A", "1:Y"}},
    {"every file of a directory: the directory is listed empty",
     [](auto &t) { make_tree(t, {{"A", "a"}, {"DOCS/X", "x"}, {"DOCS/Y", "y"}}); }, {"-x", "DOCS/*"}, {"DOCS"}, {"0:A"}},
    {"a pattern that matches nothing",
     [](auto &t) { make_tree(t, {{"A", "a"}, {"S/B", "b"}}); }, {"-x", "*.XYZ"}, {"S"}, {"0:A", "1:B"}},
};

class PackExclude : public BigfileTest {};

TEST_F(PackExclude, WhatMatchesIsLeftOutAndNotWalked) {
    // The keys repeat the `what` texts of the table, so a row reworded there must be reworded
    // here.
    const windows_rows posix_only = {
        {"a directory with a symlink and a FIFO inside", "needs symbolic links and FIFOs"},
        {"patterns given twice both hold, with a bracket class", "needs symbolic links"},
        {"names that differ only in case are left out together, and do not collide",
         "names that differ only in case cannot both exist"},
    };
    // Gathers the rows passed over, so that one of them does not end the test for the rest.
    std::string passed_over;
    for (const ExcludeCase &c : exclude_cases) {
        if (passed_over_on_windows(posix_only, c.what, &passed_over)) continue;
        SCOPED_TRACE(c.what);
        std::string tree = fresh("tree"), out = fresh("out");
        c.prepare(tree);
        std::vector<std::string> args = {"pack", "../out/SET", "../tree"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        run_result r = bigfile(args);
        EXPECT_EQ(r.status, 0);
        // Leaving something out is no cause for a warning.
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("1 big file: torvask SET 1\n"), std::string::npos) << r.out;
        stored_set set = parse_stream(read_file(out + "/SET.000"));
        EXPECT_EQ(set.directories, c.directories);
        std::vector<std::string> entries;
        // Index 0 is DIR itself and 1 the first of `directories`: with {"S\\T"}, the file S/T/D
        // becomes "1:D".
        for (auto &e : set.entries) entries.push_back(std::to_string(e.directory_index) + ":" + e.file_name);
        EXPECT_EQ(entries, c.entries);
        remove_tree(tree);
        remove_tree(out);
    }
    // Comes after the loop, once the other rows have been checked.
    SKIP_PASSED_OVER(passed_over);
}

}  // namespace
