// -L (--follow-symlinks): a symlink below the inputs packed as what it
// points to when that lies inside them; --follow-outside for the rest; a
// link to nothing, one that leaves, and a loop refused or, with
// --skip-unstorable, left out; the set being written never packed through
// a link. Each row packs tree/ into out/SET and reads the set back.
#include <functional>

#include "bigfile_fixture.h"

namespace {

// One row of the table. The test builds the scratch directories, lets the row fill them, packs,
// and then uses the row's status to choose the check: at 0 the set is parsed and compared with
// entries and directories, otherwise the big file must hold what it held before the run.
struct LinkCase {
    const char *what;
    // Called once the row's three directories exist, so it may also put an old set into out/. It
    // is given the scratch root, not tree/.
    std::function<void(const std::string &root)> prepare;  // tree/ and outside/ exist
    std::vector<std::string> args;  // after "pack ../out/SET ../tree"
    int status;
    std::string err;  // the whole of standard error
    // The set's entries as "index:name=data" and its directories; none for a refusal.
    std::vector<std::string> entries = {};
    // An entry's index counts into this list from 1, and 0 is the top of the set: with {"DIR",
    // "SUB"}, "2:UP=a" is the file SUB\UP.
    std::vector<std::string> directories = {};
};

// A missing file reads as empty, so one comparison covers both a row that starts with an old set
// and a row that starts with none.
std::string contents(const std::string &path) { return path_exists(path) ? read_file(path) : ""; }

// The target goes into the link as written and is resolved from the link's own directory, so
// "../A.TXT" in tree/SUB reaches tree/A.TXT. A failed ASSERT_EQ returns from this helper alone;
// the row still goes on to pack.
void link(const std::string &target, const std::string &path) { ASSERT_EQ(make_symlink(target, path), 0); }

// Starts right after the count, so that each row spells out "1 problem" or "3 problems" itself. It
// has to be defined above the table, whose rows copy it while they are initialised.
const std::string stopped_unstorable =
    " in the tree, nothing written (--skip-unstorable leaves out what cannot be stored)\n";

const LinkCase link_cases[] = {
    {"links to a file and a directory inside: packed as what they point to",
     [](auto &r) {
         make_tree(r + "/tree", {{"A.TXT", "a"}, {"SUB/B.TXT", "b"}});
         link("A.TXT", r + "/tree/FILE");
         // DIR sorts between A.TXT and FILE, so its entries, index 1, stand between two entries of
         // the top. The same files come again under SUB as index 2.
         link("SUB", r + "/tree/DIR");
         link("../A.TXT", r + "/tree/SUB/UP");
     },
     {"-L"}, 0, "",
     {"0:A.TXT=a", "1:B.TXT=b", "1:UP=a", "0:FILE=a", "2:B.TXT=b", "2:UP=a"}, {"DIR", "SUB"}},
    {"without -L a link stops the pack as before",
     [](auto &r) {
         make_tree(r + "/tree", {{"A.TXT", "a"}});
         link("A.TXT", r + "/tree/FILE");
     },
     {}, 1,
     "bigfile: symlink in the tree: ../tree/FILE (pack stopped; leave it out with --exclude)\n"
     "bigfile: pack stopped: 1 problem" + stopped_unstorable},
    {"a link to a directory it lies in, and a chain of links that leads back",
     [](auto &r) {
         make_tree(r + "/tree", {{"A.TXT", "a"}, {"SUB/B.TXT", "b"}});
         // Here ".." is tree/ itself, so following the link would reach SUB/TOP again without end.
         link("..", r + "/tree/SUB/TOP");
         // P and Q lead only to each other and never to a file, which is why their message differs
         // from the one for a directory link.
         link("Q", r + "/tree/P");
         link("P", r + "/tree/Q");
     },
     {"-L"}, 1,
     "bigfile: symlink loop: ../tree/P (a link it leads to leads back)\n"
     "bigfile: symlink loop: ../tree/Q (a link it leads to leads back)\n"
     "bigfile: symlink loop: ../tree/SUB/TOP (it points to a directory it lies in)\n"
     "bigfile: pack stopped: 3 problems" + stopped_unstorable},
    {"two directories that link to each other: a loop below each",
     [](auto &r) {
         make_tree(r + "/tree", {{"X/A", "a"}, {"Y/B", "b"}});
         // Neither link points to a directory above itself. The loop shows one level further down:
         // X/TOY is Y, and TOX inside it leads back to X, which the walk is still in. The message
         // names the path walked, not the link's own place.
         link("../Y", r + "/tree/X/TOY");
         link("../X", r + "/tree/Y/TOX");
     },
     {"-L"}, 1,
     "bigfile: symlink loop: ../tree/X/TOY/TOX (it points to a directory it lies in)\n"
     "bigfile: symlink loop: ../tree/Y/TOX/TOY (it points to a directory it lies in)\n"
     "bigfile: pack stopped: 2 problems" + stopped_unstorable},
    {"a link that leaves the inputs, and one to nothing",
     [](auto &r) {
         make_tree(r + "/tree", {{"A.TXT", "a"}});
         write_file(r + "/outside/C.TXT", "c");
         link("../outside/C.TXT", r + "/tree/OUT");
         link("../outside", r + "/tree/OUTDIR");
         link("missing", r + "/tree/NONE");
     },
     {"-L"}, 1,
     "bigfile: symlink to nothing: ../tree/NONE\n"
     "bigfile: symlink leaving the inputs: ../tree/OUT (--follow-outside packs what it points to)\n"
     "bigfile: symlink leaving the inputs: ../tree/OUTDIR (--follow-outside packs what it points to)\n"
     "bigfile: pack stopped: 3 problems" + stopped_unstorable},
    {"--follow-outside packs them, and implies -L",
     [](auto &r) {
         make_tree(r + "/tree", {{"A.TXT", "a"}});
         write_file(r + "/outside/C.TXT", "c");
         // OUT is stored under the link's name with the target's data, and OUTDIR becomes a
         // directory of the set.
         link("../outside/C.TXT", r + "/tree/OUT");
         link("../outside", r + "/tree/OUTDIR");
     },
     {"--follow-outside"}, 0, "", {"0:A.TXT=a", "0:OUT=c", "1:C.TXT=c"}, {"OUTDIR"}},
    {"--skip-unstorable leaves out what -L may not follow, a line each",
     [](auto &r) {
         make_tree(r + "/tree", {{"A.TXT", "a"}, {"SUB/B.TXT", "b"}});
         write_file(r + "/outside/C.TXT", "c");
         link("../outside/C.TXT", r + "/tree/OUT");
         link("missing", r + "/tree/NONE");
         link(".", r + "/tree/SUB/SELF");
         // A link to its neighbour can be followed, so TWIN is packed although SELF beside it is
         // left out.
         link("B.TXT", r + "/tree/SUB/TWIN");
     },
     {"-L", "--skip-unstorable"}, 0,
     "bigfile: left out: symlink to nothing: ../tree/NONE\n"
     "bigfile: left out: symlink leaving the inputs: ../tree/OUT\n"
     "bigfile: left out: symlink loop: ../tree/SUB/SELF\n",
     {"0:A.TXT=a", "1:B.TXT=b", "1:TWIN=b"}, {"SUB"}},
    {"a link to the set being replaced is left out wherever it is",
     [](auto &r) {
         make_tree(r + "/tree", {{"A.TXT", "a"}});
         // The link to this file leaves tree/, so without --follow-outside it would be refused as
         // such. With it, the link is dropped without a message, and the old text is replaced by a
         // set holding A.TXT alone.
         write_file(r + "/out/SET.000", "the old set");
         link("../out/SET.000", r + "/tree/OLD");
     },
     {"--follow-outside", "--force"}, 0, "", {"0:A.TXT=a"}},
};

class PackLinks : public BigfileTest {};

TEST_F(PackLinks, EachLinkIsFollowedOrNotAsItsRowSays) {
    if (on_windows) GTEST_SKIP() << "on Windows: the tests make no symbolic links";
    for (const LinkCase &c : link_cases) {
        SCOPED_TRACE(c.what);
        fresh("tree");
        fresh("outside");
        std::string out = fresh("out");
        c.prepare(root);
        // Read after prepare, which may have written an old set, and before pack, which may
        // replace it.
        std::string old = contents(out + "/SET.000");
        std::vector<std::string> args = {"pack", "../out/SET", "../tree"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        run_result r = bigfile(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        std::string set = contents(out + "/SET.000");
        if (c.status != 0) {
            EXPECT_EQ(set, old) << "the old set, or none, stays";
        } else {
            // The last argument goes with entries written as "index:name=data", so the contents
            // reached through a link are compared as well as the names.
            expect_set(set, c.directories, c.entries, true);
        }
        for (const char *dir : {"tree", "outside", "out"}) remove_tree(root + "/" + dir);
    }
}

}  // namespace
