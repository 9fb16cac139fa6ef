// Links in the tree a set lands in: no level of a listed directory or of a
// destination's path is ever a symlink that the run follows, a symlink or a
// hard link at a destination is replaced rather than written through, and
// no path or link makes a destination of the set's own big files or of the
// temporary working file. Each row plants its links, runs, and checks the
// output, the status, the set byte for byte, the tree, and the canary.
#include <sys/stat.h>
#include <unistd.h>

#include "guarded.h"

namespace {

struct plant {
    enum { DIR, SYMLINK, HARDLINK } kind;
    std::string path;    // relative to the directory the run is in
    std::string target;  // of a link; "@" stands for the scratch root
};

struct LinkCase {
    const char *what;
    set_description set;
    std::vector<plant> planted;
    std::string out;
    int status;
    std::vector<std::string> tree;              // the run's directory afterwards, big files left out
    std::map<std::string, std::string> files = {};  // regular files of one link and their bytes
    std::string name = "G";                     // the NAME argument
    std::string in = "";                        // where below work the set is and the run starts
};

void PrintTo(const LinkCase &c, std::ostream *os) { *os << c.what; }

set_entry file(uint8_t index, std::string name, std::string contents = "new") {
    return {index, std::move(name), literal_stream(contents)};
}

set_description listing(std::vector<set_entry> e, std::vector<std::string> dirs = {}, std::vector<size_t> cuts = {}) {
    set_description s;
    s.entries = std::move(e);
    s.directories = std::move(dirs);
    s.cuts = std::move(cuts);
    return s;
}

// Offsets in the stream of a set without directories: after the count, and
// after each entry of a one-letter name and a literal stream of `contents`.
size_t after_entries(std::vector<std::string> names_and_contents) {
    size_t at = 2;
    for (size_t i = 0; i + 1 < names_and_contents.size(); i += 2)
        at += 1 + names_and_contents[i].size() + 1 + 4 + literal_stream(names_and_contents[i + 1]).size();
    return at;
}

const char done[] = "All done!\n\n";

class Links : public GuardedTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(Links, AreNeverFollowedNorWrittenThrough) {
    const LinkCase &c = GetParam();
    for (const plant &p : c.planted)
        if (p.kind == plant::SYMLINK) SKIP_ON_WINDOWS("needs symbolic links (Windows has reparse points, with rules of their own)");
    guarded_dirs here = d;
    if (!c.in.empty()) {
        here.work = d.work + "/" + c.in;
        ASSERT_EQ(make_directory(here.work, 0700), 0);
    }
    int count = write_set(here.work, "G", c.set);
    for (const plant &p : c.planted) {
        std::string path = here.work + "/" + p.path;
        std::string target = p.target[0] == '@' ? d.root + p.target.substr(1) : p.target;
        int made = p.kind == plant::DIR       ? make_directory(path, 0700)
                   : p.kind == plant::SYMLINK ? make_symlink(target, path)
                                              : make_hard_link(here.work + "/" + target, path);
        ASSERT_EQ(made, 0) << p.path;
    }
    auto before = big_files_in(here.work, "G");

    run_result r = run_guarded(here, {c.name, std::to_string(count)});
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 0) {
        EXPECT_EQ(big_files_in(here.work, "G"), (std::map<std::string, std::string>{})) << "a run that succeeds deletes its set";
    } else {
        EXPECT_EQ(big_files_in(here.work, "G"), before) << "a failed run keeps its set";
    }
    std::vector<std::string> tree;
    for (auto &p : list_tree(here.work))
        if (!before.count(p)) tree.push_back(p);
    std::vector<std::string> expected = c.tree;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tree, expected);
    for (auto &[path, bytes] : c.files) {
        EXPECT_TRUE(is_file_of_one_link(here.work + "/" + path)) << path << " is not a file of its own";
        EXPECT_EQ(read_file(here.work + "/" + path), bytes) << path;
    }
    EXPECT_EQ(outside_damage(d), "");
}

const std::string subdir_fail = "ERROR - Could not create sub-directory -> ";
const std::string dest_fail = "Could not open destination file -> ";

INSTANTIATE_TEST_SUITE_P(
    Table, Links,
    ::testing::Values(
        // A level of a listed directory that is a symlink, to anything, is
        // refused at the level, as a level that cannot be made.
        LinkCase{"link at a listed directory", listing({file(1, "F")}, {"LINK"}),
                 {{plant::SYMLINK, "LINK", "../outside"}}, subdir_fail + "LINK\n", 1, {"LINK"}},
        LinkCase{"link to a directory of the tree", listing({file(1, "F")}, {"LINK"}),
                 {{plant::DIR, "REAL", ""}, {plant::SYMLINK, "LINK", "REAL"}}, subdir_fail + "LINK\n", 1,
                 {"LINK", "REAL/"}},
        LinkCase{"dangling link at a listed directory", listing({file(1, "F")}, {"GONE"}),
                 {{plant::SYMLINK, "GONE", "../outside/made"}}, subdir_fail + "GONE\n", 1, {"GONE"}},
        LinkCase{"link at a nested level", listing({file(1, "F")}, {"A\\LINK\\DEEP"}),
                 {{plant::DIR, "A", ""}, {plant::SYMLINK, "A/LINK", "../../outside"}}, subdir_fail + "A\\LINK\n",
                 1, {"A/", "A/LINK"}},
        LinkCase{"link at a nested level in another case", listing({file(1, "F")}, {"a/link\\deep"}),
                 {{plant::DIR, "A", ""}, {plant::SYMLINK, "A/LINK", "../../outside"}}, subdir_fail + "a/link\n",
                 1, {"A/", "A/LINK"}},
        LinkCase{"link at the first of three levels", listing({file(1, "F")}, {"LINK\\B\\C"}),
                 {{plant::SYMLINK, "LINK", "../outside"}}, subdir_fail + "LINK\n", 1, {"LINK"}},
        // A level of a destination's own path.
        LinkCase{"link at a level of a destination", listing({file(0, "LINK\\F")}),
                 {{plant::SYMLINK, "LINK", "../outside"}}, dest_fail + "LINK\\F\n", 1, {"LINK"}},
        LinkCase{"link at a level of a destination in another case", listing({file(1, "link\\F")}, {"SUB"}),
                 {{plant::DIR, "SUB", ""}, {plant::SYMLINK, "SUB/LINK", "../../outside"}},
                 dest_fail + "SUB\\link\\F\n", 1, {"SUB/", "SUB/LINK"}},
        // At the destination itself the link goes and a file comes, the
        // link's target untouched.
        LinkCase{"link at the destination", listing({file(0, "F")}), {{plant::SYMLINK, "F", "../outside/canary"}},
                 "Uncompressing F\n" + std::string(done), 0, {"F"}, {{"F", "new"}}},
        LinkCase{"link at the destination in another case", listing({file(0, "f")}),
                 {{plant::SYMLINK, "F", "../outside/canary"}}, "Uncompressing f\n" + std::string(done), 0, {"F"},
                 {{"F", "new"}}},
        LinkCase{"dangling link at the destination", listing({file(0, "F")}),
                 {{plant::SYMLINK, "F", "../outside/made"}}, "Uncompressing F\n" + std::string(done), 0, {"F"},
                 {{"F", "new"}}},
        LinkCase{"hard link at the destination", listing({file(0, "F")}),
                 {{plant::HARDLINK, "F", "../outside/canary"}}, "Uncompressing F\n" + std::string(done), 0, {"F"},
                 {{"F", "new"}}},
        // The set's own big files, by any path: refused, the set whole.
        LinkCase{"link to the big file being read", listing({file(0, "A"), file(0, "X.DAT")}, {},
                                                            {after_entries({"A", "new"})}),
                 {{plant::SYMLINK, "x.dat", "G.001"}}, "Uncompressing A\n" + dest_fail + "X.DAT\n", 1, {"A", "x.dat"},
                 {{"A", "new"}}},
        LinkCase{"link to a big file not yet opened",
                 listing({file(0, "A"), file(0, "X.DAT"), file(0, "B")}, {}, {after_entries({"A", "new", "X.DAT", "new"}) + 3}),
                 {{plant::SYMLINK, "x.dat", "G.001"}}, "Uncompressing A\n" + dest_fail + "X.DAT\n", 1, {"A", "x.dat"},
                 {{"A", "new"}}},
        LinkCase{"hard link to a big file", listing({file(0, "COPY")}), {{plant::HARDLINK, "COPY", "G.000"}},
                 dest_fail + "COPY\n", 1, {"COPY"}},
        LinkCase{"a name that climbs back to the set", listing({file(0, "G.000")}), {}, dest_fail + "G.000\n", 1, {},
                 {}, "../x/G", "x"},
        LinkCase{"a name through a sub-directory", listing({file(0, "g.000")}), {{plant::DIR, "SUB", ""}},
                 dest_fail + "g.000\n", 1, {"SUB/"}, {}, "SUB/../G"},
        LinkCase{"link to the temporary file", listing({file(0, "T")}), {{plant::SYMLINK, "T", "@/tmp/_-_2"}},
                 dest_fail + "T\n", 1, {"T"}}),
    [](const auto &info) {
        std::string n = info.param.what;
        for (auto &ch : n) if (!isalnum((unsigned char)ch)) ch = '_';
        return n;
    });

}  // namespace
