// --dos-names=shorten: each name DOS could not hold stored as a short name
// made as Windows makes one, unique in its directory, each change listed
// and with --map written as two columns; the same names, and the same set,
// whatever order a directory is made or read in and whatever -j.
#include <algorithm>
#include <functional>

#include "bigfile_fixture.h"

namespace {

struct ShortCase {
    const char *what;
    std::map<std::string, std::string> files;  // the tree, as make_tree takes it
    std::vector<std::string> directories;      // as the set lists them
    std::vector<std::string> entries;          // "index:name", in walk order
    std::string map;                           // the whole of --map's file
};

// Twelve names that all come to LONGFI: the numbers grow past one digit.
std::map<std::string, std::string> twelve_long_names() {
    std::map<std::string, std::string> files;
    for (int i = 1; i <= 12; ++i) {
        char name[32];
        snprintf(name, sizeof name, "longfilename%02d.txt", i);
        files[name] = name;
    }
    return files;
}

const ShortCase short_cases[] = {
    {"the rules, one name each",
     {{"Long file name.txt", "1"}, {".profile", "2"}, {"a+b;c.txt", "3"}, {"archive.tar.gz", "4"},
      {"README", "5"}, {"readme.txt", "6"}, {"\xC3\xA9t\xC3\xA9.html", "8"},
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "9"}},
     {},
     {"0:PROFIL~1", "0:LONGFI~1.TXT", "0:README", "0:A_B_C~1.TXT", "0:ARCHIV~1.GZ", "0:readme.txt",
      "0:\x90T\x90~1.HTM", "0:__~1.TXT"},
     "PROFIL~1\t.profile\n"
     "LONGFI~1.TXT\tLong file name.txt\n"
     "A_B_C~1.TXT\ta+b;c.txt\n"
     "ARCHIV~1.GZ\tarchive.tar.gz\n"
     "\xC3\x89T\xC3\x89~1.HTM\t\xC3\xA9t\xC3\xA9.html\n"
     "__~1.TXT\t\xE6\x97\xA5\xE6\x9C\xAC.txt\n"},
    {"a device's name and a name that ends in a dot",
     {{"CON.TXT", "7"}, {"x.", "10"}},
     {},
     {"0:CON~1.TXT", "0:X~1"},
     "CON~1.TXT\tCON.TXT\nX~1\tx.\n"},
    {"clashes number ~1 to ~9, then ~10 with a shorter base",
     twelve_long_names(),
     {},
     {"0:LONGFI~1.TXT", "0:LONGFI~2.TXT", "0:LONGFI~3.TXT", "0:LONGFI~4.TXT", "0:LONGFI~5.TXT", "0:LONGFI~6.TXT",
      "0:LONGFI~7.TXT", "0:LONGFI~8.TXT", "0:LONGFI~9.TXT", "0:LONGF~10.TXT", "0:LONGF~11.TXT", "0:LONGF~12.TXT"},
     "LONGFI~1.TXT\tlongfilename01.txt\nLONGFI~2.TXT\tlongfilename02.txt\nLONGFI~3.TXT\tlongfilename03.txt\n"
     "LONGFI~4.TXT\tlongfilename04.txt\nLONGFI~5.TXT\tlongfilename05.txt\nLONGFI~6.TXT\tlongfilename06.txt\n"
     "LONGFI~7.TXT\tlongfilename07.txt\nLONGFI~8.TXT\tlongfilename08.txt\nLONGFI~9.TXT\tlongfilename09.txt\n"
     "LONGF~10.TXT\tlongfilename10.txt\nLONGF~11.TXT\tlongfilename11.txt\nLONGF~12.TXT\tlongfilename12.txt\n"},
    {"a name kept holds its number, in any case, against a name made later",
     {{"longfi~1.txt", "kept"}, {"Long file a.txt", "a"}, {"Long file b.txt", "b"}},
     {},
     {"0:LONGFI~2.TXT", "0:LONGFI~3.TXT", "0:longfi~1.txt"},
     "LONGFI~2.TXT\tLong file a.txt\nLONGFI~3.TXT\tLong file b.txt\n"},
    {"names that differ only in case: the first kept, the others made",
     {{"DATA/A", "1"}, {"Data", "2"}, {"data.TXT", "3"}, {"DATA.txt", "4"}},
     {"DATA"},
     {"1:A", "0:DATA.txt", "0:DATA~1", "0:DATA~1.TXT"},
     "DATA~1\tData\nDATA~1.TXT\tdata.TXT\n"},
    {"a directory made short, and names below it: a line each",
     {{"My Documents/Letter to Bob.doc", "1"}, {"My Documents/NOTE.TXT", "2"}},
     {"MYDOCU~1"},
     {"1:LETTER~1.DOC", "1:NOTE.TXT"},
     "MYDOCU~1\tMy Documents\nMYDOCU~1\\LETTER~1.DOC\tMy Documents/Letter to Bob.doc\n"},
    {"a tab and a backslash in a name, escaped in the map",
     {{"tab\there.txt", "1"}, {"back\\slash.txt", "2"}},
     {},
     {"0:BACK_S~1.TXT", "0:TABHER~1.TXT"},
     "BACK_S~1.TXT\tback\\\\slash.txt\nTABHER~1.TXT\ttab\\there.txt\n"},
};

class PackShortNames : public BigfileTest {
protected:
    // Packs tree/ into out/SET with -j `jobs` and the map; the set's bytes.
    std::string pack_shortened(const std::string &tree, const std::string &jobs, run_result *r) {
        std::string out = fresh("out");
        *r = bigfile({"pack", "../out/SET", tree, "--dos-names=shorten", "--map", "../out/MAP", "-j", jobs});
        return read_file(out + "/SET.000");
    }
};

TEST_F(PackShortNames, EachNameIsMadeAsItsRowSaysAndMapped) {
    const windows_rows posix_only = {
        {"a device's name and a name that ends in a dot", "no Windows file has such a name"},
        {"names that differ only in case: the first kept, the others made",
         "names that differ only in case cannot both exist"},
        {"a tab and a backslash in a name, escaped in the map", "no Windows name holds a tab or a backslash"},
    };
    std::string passed_over;
    for (const ShortCase &c : short_cases) {
        if (passed_over_on_windows(posix_only, c.what, &passed_over)) continue;
        SCOPED_TRACE(c.what);
        make_tree(fresh("tree"), c.files);
        run_result r;
        std::string set = pack_shortened("../tree", "1", &r);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        expect_set(set, c.directories, c.entries);
        EXPECT_EQ(read_file(root + "/out/MAP"), c.map);
        // Standard output lists each change as the map does, then says
        // how many there were.
        size_t changes = std::count(c.map.begin(), c.map.end(), '\n');
        EXPECT_NE(r.out.find(std::to_string(changes) + " names made short, listed in ../out/MAP\n"),
                  std::string::npos)
            << r.out;
        remove_tree(root + "/tree");
        remove_tree(root + "/out");
    }
    SKIP_PASSED_OVER(passed_over);
}

// The listing on standard output, whole, for one tree; and the set's short
// names extracted by torvask and by bigfile extract as they are stored.
TEST_F(PackShortNames, TheChangesAreListedAndTheSetExtracts) {
    make_tree(fresh("tree"), {{"Long file name.txt", "long"}, {"My Documents/Letter to Bob.doc", "letter"},
                              {"SHORT.TXT", "short"}});
    run_result r;
    std::string set = pack_shortened("../tree", "2", &r);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Long file name.txt -> LONGFI~1.TXT\n"
              "My Documents -> MYDOCU~1\n"
              "My Documents/Letter to Bob.doc -> MYDOCU~1\\LETTER~1.DOC\n"
              "3 files, 1 directory listed: 15 bytes packed into " +
                  std::to_string(set.size()) +
                  "\n"
                  "3 names made short, listed in ../out/MAP\n"
                  "1 big file: torvask SET 1\n");
    // --quiet leaves errors alone: neither the changes nor the summary.
    run_result quiet = bigfile({"pack", "../out/QUIET", "../tree", "--dos-names=shorten", "--quiet"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "");
    const std::map<std::string, std::string> extracted = {{"LONGFI~1.TXT", "file long"},
                                                          {"MYDOCU~1/", "directory"},
                                                          {"MYDOCU~1/LETTER~1.DOC", "file letter"},
                                                          {"SHORT.TXT", "file short"}};
    std::string dest = fresh("dest");
    run_result x = bigfile({"extract", "../out/SET", "-C", "../dest"});
    EXPECT_EQ(x.status, 0) << x.err;
    EXPECT_EQ(tree_snapshot(dest), extracted);
    write_file(work + "/SET.000", set);
    run_result t = torvask({"SET", "1"});
    EXPECT_EQ(t.status, 0) << t.out;
    EXPECT_EQ(tree_snapshot(work), extracted);
}

// The names of a directory depend on its names alone: the same tree made in
// the opposite order (so read in another order where the file system keeps
// creation order) gives the same set, for -j 1 and -j 8.
TEST_F(PackShortNames, TheSameTreeGetsTheSameSetWhateverItsOrderAndJobs) {
    std::map<std::string, std::string> files = twelve_long_names();
    files["Long dir/Long file 1.txt"] = prose(300000);  // in pieces for -j 8
    files["Long dir/Long file 2.txt"] = "two";
    make_tree(fresh("forward"), files);
    std::string backward = fresh("backward");
    make_directory(backward + "/Long dir");
    for (auto it = files.rbegin(); it != files.rend(); ++it) write_file(backward + "/" + it->first, it->second);
    run_result r;
    std::string first = pack_shortened("../forward", "1", &r);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string first_map = read_file(root + "/out/MAP");
    remove_tree(root + "/out");
    for (const char *jobs : {"1", "8"}) {
        SCOPED_TRACE(jobs);
        EXPECT_EQ(pack_shortened("../backward", jobs, &r), first);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(root + "/out/MAP"), first_map);
        remove_tree(root + "/out");
    }
}

// With --raw-names a name is the host's bytes, and a short name takes the
// whole UTF-8 characters within its 6 and 3 bytes: one cut in two would
// make a stored name that is no host's name, shown and written as another.
TEST_F(PackShortNames, RawNamesAreCutBetweenCharacters) {
    make_tree(fresh("tree"), {{"a\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.txt", "1"},  // aéééé.txt
                              {"a\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "2"},  // a日本語.txt
                              {"x.d\xC3\xA9" "f", "3"}});                           // x.déf
    std::string out = fresh("out");
    run_result r = bigfile({"pack", "../out/SET", "../tree", "--raw-names", "--dos-names=shorten", "-q"});
    ASSERT_EQ(r.status, 0) << r.err;
    expect_set(read_file(out + "/SET.000"), {},
               {"0:A\xC3\xA9\xC3\xA9~1.TXT", "0:A\xE6\x97\xA5~1.TXT", "0:X~1.D\xC3\xA9"});
    // Listed and extracted by the names stored.
    r = bigfile({"extract", "../out/SET", "--raw-names", "-C", "../x", "-q"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(list_tree(root + "/x"), (std::vector<std::string>{"A\xC3\xA9\xC3\xA9~1.TXT", "A\xE6\x97\xA5~1.TXT",
                                                               "X~1.D\xC3\xA9"}));
}

}  // namespace

// The map takes the place of a file of its name once the set is in place:
// one of the set's own names (a big file being written or replaced, in
// any case, or pack's lock) is refused before anything is written, where
// the map was written over the set just made and the run ended with
// status 0.
TEST_F(PackShortNames, AMapAtOneOfTheSetsOwnNamesIsRefused) {
    make_tree(fresh("tree"), {{"Long file name.txt", "long"}, {"Another long one.txt", prose(3000)}});
    std::string out = fresh("out");
    struct map_case {
        const char *map;
        bool force;
    } cases[] = {{"../out/SET.000", false}, {"../out/set.001", false}, {"../out/SET.000", true},
                 {"../out/.bigfile-SET.lock", false}, {"../tree/../out/SET.002", true}};
    for (const map_case &c : cases) {
        SCOPED_TRACE(c.map);
        remove_tree(out);
        out = fresh("out");
        if (c.force) write_big_files(out, "SET", {literal_stream("old")});
        auto before = tree_snapshot(root);
        std::vector<std::string> args = {"pack", "../out/SET", "../tree", "--dos-names=shorten", "--map", c.map,
                                         "--volume-size", "1000"};
        if (c.force) args.push_back("--force");
        run_result r = bigfile(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "bigfile: --map " + std::string(c.map) + " names one of the set's own files; nothing written\n");
        EXPECT_EQ(tree_snapshot(root), before);
    }
}

// A map that cannot be written fails the run, and the summary does not
// say the names are listed there.
TEST_F(PackShortNames, AMapNotWrittenIsNotSaidToListTheNames) {
    make_tree(fresh("tree"), {{"Long file name.txt", "long"}});
    fresh("out");
    run_result r = bigfile({"pack", "../out/SET", "../tree", "--dos-names=shorten", "--map", "../out/NO/MAP"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("bigfile: cannot write the map ../out/NO/MAP: ", 0), 0u) << r.err;
    EXPECT_NE(r.out.find("\n1 name made short\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("listed in"), std::string::npos) << r.out;
}
