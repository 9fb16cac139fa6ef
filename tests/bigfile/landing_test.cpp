// Where extract puts each entry and how it names it: the path written,
// below -C as given, in every message; --strip-components and --flat; and
// two entries that land on one name, which meet as a file there before
// does. The same tree and lines for every -j.
#include "bigfile_fixture.h"

namespace {

// Each test starts from the same set G in work. Its two READMEs differ only in their directory, so
// they collide once that is stripped or flattened away; the other entries bring a rooted
// directory, names with a space, an empty file and an entry with no directory.
class Landing : public BigfileTest {
protected:
    // Kept as a member so that the test can compare the extracted BIG.DAT with what went into the
    // set.
    std::string big = noise(3000, 4);
    void SetUp() override {
        BigfileTest::SetUp();
        set_description set;
        // Entries number these from 1, with 0 for no directory, so 2 is GAME\DOCS. The leading
        // separator of \ROOTED must not lead out of -C, and EMPTY, which no entry uses, is still
        // created when paths are kept as stored.
        set.directories = {"GAME\\DATA", "GAME\\DOCS", "\\ROOTED", "MY DIR", "EMPTY"};
        // The decoded sizes are 11, 11, 3000, 6, 0 and 3, hence the 3031 bytes of a full
        // extraction; the byte appended to the empty file's stream adds nothing. The order matters
        // too: the data README comes first, so it is the docs one that finds a file in its place.
        set.entries = {{1, "README", literal_stream("data readme")}, {2, "README", literal_stream("docs readme")},
                       {1, "BIG.DAT", literal_stream(big)},          {3, "R.TXT", literal_stream("rooted")},
                       {4, "empty file", literal_stream("") + '\0'}, {0, "TOP", literal_stream("top")}};
        write_set(work, "G", set);
    }
};

// Stripping two levels turns GAME/DATA/README into README but leaves nothing of ROOTED/R.TXT, MY
// DIR/empty file or TOP: those are the 3 with no level left, and 11 + 3000 bytes get written.
TEST_F(Landing, EachEntryLandsWhereTheOptionsSayAndIsNamedByThePathWritten) {
    // Goes with status 1, since no option said what to do with the second README. Under
    // --skip-existing the same file stays, but the status is 0 and nothing goes to err.
    const std::string kept = "bigfile: 1 file exists; nothing replaced (--overwrite or --skip-existing)\n";
    struct Case {
        const char *what;
        std::vector<std::string> options;
        std::vector<std::string> existing;  // directories there before
        std::vector<std::string> tree;
        std::string readme;  // what README holds where the two land on it
        // Compared whole, so out also fixes the order of the lines: that of the set's entries, not
        // of the sorted tree, with three jobs as with one.
        std::string out, err;
        int status;
    } cases[] = {
        {"as stored", {}, {},
         {"EMPTY/", "GAME/", "GAME/DATA/", "GAME/DATA/BIG.DAT", "GAME/DATA/README", "GAME/DOCS/", "GAME/DOCS/README",
          "MY DIR/", "MY DIR/empty file", "ROOTED/", "ROOTED/R.TXT", "TOP"},
         "",
         "../d/GAME/DATA/README\n../d/GAME/DOCS/README\n../d/GAME/DATA/BIG.DAT\n../d/ROOTED/R.TXT\n"
         "../d/MY DIR/empty file\n../d/TOP\n6 entries extracted (3031 bytes)\n",
         "", 0},
        {"in a directory there in another case", {}, {"my dir"},
         {"EMPTY/", "GAME/", "GAME/DATA/", "GAME/DATA/BIG.DAT", "GAME/DATA/README", "GAME/DOCS/", "GAME/DOCS/README",
          "ROOTED/", "ROOTED/R.TXT", "TOP", "my dir/", "my dir/empty file"},
         "",
         // Windows, whose file system matches names itself, is handed the
         // stored spelling.
         "../d/GAME/DATA/README\n../d/GAME/DOCS/README\n../d/GAME/DATA/BIG.DAT\n../d/ROOTED/R.TXT\n" +
             std::string(on_windows ? "../d/MY DIR" : "../d/my dir") + "/empty file\n../d/TOP\n6 entries extracted (3031 bytes)\n",
         "", 0},
        {"one level stripped", {"--strip-components", "1"}, {},
         {"DATA/", "DATA/BIG.DAT", "DATA/README", "DOCS/", "DOCS/README", "R.TXT", "empty file"}, "",
         "../d/DATA/README\n../d/DOCS/README\n../d/DATA/BIG.DAT\n../d/R.TXT\n../d/empty file\n"
         "5 entries extracted (3028 bytes), 1 with no level left (--strip-components)\n",
         "", 0},
        {"two levels stripped: the READMEs meet", {"--strip-components=2"}, {}, {"BIG.DAT", "README"}, "data readme",
         "../d/README\nnot replaced ../d/README (exists)\n../d/BIG.DAT\n"
         "2 entries extracted (3011 bytes), 1 not replaced, 3 with no level left (--strip-components)\n",
         kept, 1},
        {"flat", {"--flat"}, {}, {"BIG.DAT", "R.TXT", "README", "TOP", "empty file"}, "data readme",
         "../d/README\nnot replaced ../d/README (exists)\n../d/BIG.DAT\n../d/R.TXT\n../d/empty file\n../d/TOP\n"
         "5 entries extracted (3020 bytes), 1 not replaced\n",
         kept, 1},
        {"flat, --overwrite", {"--flat", "--overwrite"}, {}, {"BIG.DAT", "R.TXT", "README", "TOP", "empty file"},
         "docs readme",
         "../d/README\n../d/README\n../d/BIG.DAT\n../d/R.TXT\n../d/empty file\n../d/TOP\n"
         "6 entries extracted (3031 bytes)\n",
         "bigfile: warning: GAME\\DOCS\\README replaces GAME\\DATA\\README at ../d/README\n", 0},
        {"flat, --skip-existing", {"--flat", "--skip-existing"}, {}, {"BIG.DAT", "R.TXT", "README", "TOP", "empty file"},
         "data readme",
         "../d/README\nskipped ../d/README (exists)\n../d/BIG.DAT\n../d/R.TXT\n../d/empty file\n../d/TOP\n"
         "5 entries extracted (3020 bytes), 1 skipped\n",
         "", 0},
        {"flat, a selection", {"--flat", "*docs*"}, {}, {"README"}, "docs readme",
         "../d/README\n1 entry extracted (11 bytes)\n", "", 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::map<std::string, std::string>> trees;
        for (const char *jobs : {"1", "3"}) {
            SCOPED_TRACE(std::string("-j ") + jobs);
            std::string dest = fresh("d");
            // Has to exist before the run: MY DIR must then land in my dir, with no second
            // directory beside it in the tree.
            for (const std::string &d : c.existing) make_directory(dest + "/" + d, 0755);
            std::vector<std::string> args = {"extract", "G", "-C", "../d", "-v", "-j", jobs};
            // The options may hold a pattern as well: "*docs*" picks GAME\DOCS\README by its
            // directory, and in another case.
            args.insert(args.end(), c.options.begin(), c.options.end());
            run_result r = bigfile(args);
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.out, c.out);
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(list_tree(dest), c.tree);
            // A missing README reads as empty, which is what the cases that keep directories
            // expect.
            std::string readme = path_exists(dest + "/README") ? read_file(dest + "/README") : "";
            EXPECT_EQ(readme, c.readme);
            // Only stripping two levels or --flat brings BIG.DAT up here; in the other cases its
            // contents are compared between the two runs alone.
            if (path_exists(dest + "/BIG.DAT")) {
                EXPECT_EQ(read_file(dest + "/BIG.DAT"), big);
            }
            // Taken before the tree is removed, so that the second run starts from an empty
            // destination and can still be compared with the first.
            trees.push_back(tree_snapshot(dest));
            remove_tree(dest);
        }
        EXPECT_EQ(trees.front(), trees.back());
    }
}

// A refusal is status 2 with the reason in err, and it must come before anything is written.
TEST_F(Landing, OptionsThatDoNotGoTogetherAreRefused) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"extract", "G", "--flat", "--strip-components", "1"}, "give --strip-components or --flat, not both"},
        {{"extract", "G", "-C", ""}, "--directory needs a directory, not an empty name"},
        {{"extract", "G", "--strip-components", "x"}, "--strip-components takes a number of levels"},
        {{"extract", "G", "--strip-components", "-1"}, "--strip-components takes a number of levels"},
        {{"extract", "G", "--stdout", "--flat"}, "--stdout writes no file: --flat does not go with it"},
        {{"extract", "G", "--stdout", "--strip-components", "1"},
         "--stdout writes no file: --strip-components does not go with it"},
    };
    for (auto &c : cases) {
        // The first option after the set's name; every case needs at least three arguments for
        // this.
        SCOPED_TRACE(c.args[2]);
        run_result r = bigfile(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Without -C the entries would land in work itself, so finding the set's one big file
        // alone there shows that nothing was extracted.
        EXPECT_EQ(list_tree(work), (std::vector<std::string>{"G.000"}));
    }
}

}  // namespace
