// pack NAME INPUT...: one directory alone is the tree below it, as pack has
// always stored it; several inputs, or a file, each by its own name; -C DIR
// each path by its path below DIR. Each row is packed into out/SET from the
// work directory and its set read back, or its refusal checked whole.
#include <functional>

#include "bigfile_fixture.h"

namespace {

struct InputCase {
    const char *what;
    std::vector<std::string> args;  // after "pack ../out/SET"
    int status;
    std::string err;  // the whole of standard error
    // The set written: its directories, and its entries as "index:name".
    std::vector<std::string> directories = {};
    std::vector<std::string> entries = {};
    std::map<std::string, std::string> env = {};
};

const std::string usage = "Try \"bigfile pack --help\".\n";

const InputCase input_cases[] = {
    {"one directory: the tree below it, its name not stored", {"../a"}, 0, "", {"SUB"}, {"0:ONE.TXT", "1:X"}},
    {"one directory with a separator after it", {"../a/"}, 0, "", {"SUB"}, {"0:ONE.TXT", "1:X"}},
    {"a file alone: by its name", {"../F.TXT"}, 0, "", {}, {"0:F.TXT"}},
    {"two directories and a file: each by its name, in byte order",
     {"../b", "../F.TXT", "../a"},
     0,
     "",
     {"a", "a\\SUB", "b"},
     {"0:F.TXT", "1:ONE.TXT", "2:X", "3:TWO.TXT"}},
    {"a directory below another input's parent: its last level alone", {"../a/SUB", "../b"}, 0, "", {"SUB", "b"},
     {"1:X", "2:TWO.TXT"}},
    {"-C: paths below DIR by their paths, the levels on the way made",
     {"-C", "..", "a/SUB", "b/TWO.TXT"},
     0,
     "",
     {"a\\SUB", "b"},
     {"1:X", "2:TWO.TXT"}},
    {"-C alone: the tree below DIR", {"-C", "../a"}, 0, "", {"SUB"}, {"0:ONE.TXT", "1:X"}},
    {"-C with \".\": the tree below DIR", {"--directory=../a", "."}, 0, "", {"SUB"}, {"0:ONE.TXT", "1:X"}},
    {"-C: a path inside another given is packed once",
     {"-C", "..", "a", "a/SUB/X", "./a/ONE.TXT"},
     0,
     "",
     {"a", "a\\SUB"},
     {"1:ONE.TXT", "2:X"}},
    {"-C: a path that climbs out of DIR",
     {"-C", "../a", "../b"},
     1,
     "bigfile: with -C, ../b is no path below ../a\n"},
    {"-C: an absolute path",
     {"-C", "../a", "/etc"},
     1,
     "bigfile: with -C, /etc is no path below ../a\n"},
    {"-C: a DIR that is a file", {"-C", "../F.TXT"}, 1, "bigfile: cannot pack ../F.TXT: Not a directory\n"},
    {"two inputs of one name",
     {"../a/ONE.TXT", "../c/ONE.TXT"},
     1,
     "bigfile: two inputs would be stored as ONE.TXT: ../a/ONE.TXT and ../c/ONE.TXT\n"},
    {"an input with no name of its own", {"..", "../b"}, 1,
     "bigfile: .. has no name to store it by (give -C DIR and paths below it)\n"},
    {"every missing input, each on its line, and nothing walked",
     {"../a", "../none", "../b", "../gone/X"},
     1,
     "bigfile: cannot pack ../none: No such file or directory\n"
     "bigfile: cannot pack ../gone/X: No such file or directory\n"},
    // An empty name would reach the messages as no name at all.
    {"-C with an empty DIR", {"-C", "", "a"}, 2,
     "bigfile: --directory needs a directory, not an empty name\n" + usage},
    {"an empty input among others", {"../a", ""}, 2, "bigfile: DIR or FILE may not be an empty name\n" + usage},
    {"-C: an empty PATH is DIR itself, as \".\" is", {"-C", "../a", ""}, 0, "", {"SUB"}, {"0:ONE.TXT", "1:X"}},
    {"--map with an empty FILE", {"../a", "--dos-names=shorten", "--map", ""}, 2,
     "bigfile: --map needs a file, not an empty name\n" + usage},
    {"one directory that cannot be looked at: refused, never stored by its name", {"../a"}, 1,
     "bigfile: cannot pack ../a: Input/output error\n", {}, {}, {{"TORVASK_FAIL_NAME", "stat:../a"}}},
    {"nothing to pack", {}, 2,
     "bigfile: pack takes NAME and what to pack: DIR, FILE..., or -C DIR [PATH...]\n" + usage},
};

class PackInputs : public BigfileTest {};

TEST_F(PackInputs, EachInputIsStoredByThePathItsRowSays) {
    // The trees below the scratch root that every row packs from.
    make_tree(fresh("a"), {{"ONE.TXT", "1"}, {"SUB/X", "x"}});
    make_tree(fresh("b"), {{"TWO.TXT", "2"}});
    make_tree(fresh("c"), {{"ONE.TXT", "other"}});
    write_file(root + "/F.TXT", "f");
    for (const InputCase &c : input_cases) {
        SCOPED_TRACE(c.what);
        std::string out = fresh("out");
        std::vector<std::string> args = {"pack", "../out/SET"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        run_result r = bigfile(args, c.env);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        if (c.status != 0) {
            EXPECT_EQ(list_tree(out), std::vector<std::string>{});
        } else {
            expect_set(read_file(out + "/SET.000"), c.directories, c.entries);
        }
        remove_tree(out);
    }
}

// The names of the inputs meet in the set's top as the names of a
// directory do: a case clash between two of them is refused as one; and a
// big file of the set named as an input is refused, never packed.
TEST_F(PackInputs, TheTopOfSeveralInputsIsCheckedAsADirectory) {
    if (on_windows) GTEST_SKIP() << "on Windows: names that differ only in case cannot both exist";
    make_tree(fresh("x"), {{"data", "1"}});
    make_tree(fresh("y"), {{"DATA", "2"}});
    run_result r = bigfile({"pack", "SET", "../x/data", "../y/DATA"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "bigfile: names differ only in case: ../y/DATA and ../x/data\n"
              "bigfile: pack stopped: 1 problem in the tree, nothing written (--skip-unstorable leaves out what "
              "cannot be stored)\n");

    write_file(work + "/A.TXT", "a");
    ASSERT_EQ(bigfile({"pack", "SET", "A.TXT"}).status, 0);
    std::string old = read_file(work + "/SET.000");
    r = bigfile({"pack", "SET", "A.TXT", "SET.000", "--force"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "bigfile: one of the set's own files: SET.000\n"
              "bigfile: pack stopped: 1 problem in the tree, nothing written\n");
    EXPECT_EQ(read_file(work + "/SET.000"), old);
}

// add walks its paths with pack's walk: a directory by its name (not the
// tree below it, as pack NAME DIR alone stores it), -L and
// --skip-unstorable as pack takes them; short names are pack's alone,
// made for a whole tree.
TEST_F(PackInputs, AddWalksItsPathsAsPackDoes) {
    make_tree(fresh("in"), {{"DOCS/A.TXT", "a"}, {"B.TXT", "b"}});
    if (!on_windows) {
        ASSERT_EQ(make_symlink("../B.TXT", root + "/in/DOCS/LINK"), 0);
    }
    write_file(work + "/F.TXT", "f");
    ASSERT_EQ(bigfile({"pack", "SET", "F.TXT"}).status, 0);
    std::vector<std::string> args = {"add", "SET", "../in/DOCS", "../in/B.TXT"};
    if (!on_windows) args.push_back("-L");
    run_result r = bigfile(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // In pack's order: a directory's entries where its name sorts.
    std::vector<std::string> entries = {"0:B.TXT=b", "1:A.TXT=a", "0:F.TXT=f"};
    if (!on_windows) entries.insert(entries.begin() + 2, "1:LINK=b");
    expect_set(read_file(work + "/SET.000"), {"DOCS"}, entries, true);

    r = bigfile({"add", "SET", "../in/B.TXT", "--dos-names=shorten"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "bigfile: --dos-names takes refuse here (short names are made for a whole tree, by pack)\n"
              "Try \"bigfile add --help\".\n");

    // An empty path, as pack refuses one; the set stays as it was.
    std::string before = read_file(work + "/SET.000");
    struct Empty {
        std::vector<std::string> args;
        std::string says;
    } empties[] = {
        {{"add", "SET", ""}, "PATH may not be an empty name\nTry \"bigfile add --help\"."},
        {{"add", "SET", "-C", "", "B.TXT"}, "--directory needs a directory, not an empty name\nTry \"bigfile add --help\"."},
        {{"update", "SET", ""}, "DIR may not be an empty name\nTry \"bigfile update --help\"."},
    };
    for (const Empty &e : empties) {
        SCOPED_TRACE(e.args[0]);
        r = bigfile(e.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "bigfile: " + e.says + "\n");
        EXPECT_EQ(read_file(work + "/SET.000"), before);
    }
}

}  // namespace
