// Big files are regular files: a FIFO, a device, a directory, or a symlink
// to one of them at a big file's name is refused at the open, at once, and
// never waited on; a symlink to a regular file is read as the big file.
// Each run is bounded in time, so a run that would block fails the row.
#include <sys/stat.h>
#include <unistd.h>

#include "guarded.h"

namespace {

enum special { FIFO, LINK_TO_FIFO, LINK_TO_DEV_ZERO, DIRECTORY, LINK_TO_FILE };

struct SpecialCase {
    const char *what;
    std::string big_file;  // the name standing in for a big file
    special kind;
    std::string out;
    int status;
    std::vector<std::string> tree;  // the work directory afterwards, big files left out
};

void PrintTo(const SpecialCase &c, std::ostream *os) { *os << c.what; }

class SpecialFiles : public GuardedTest, public ::testing::WithParamInterface<SpecialCase> {};

TEST_P(SpecialFiles, AreRefusedAtTheOpenWithoutWaiting) {
    const SpecialCase &c = GetParam();
    if (c.kind == LINK_TO_FILE) SKIP_ON_WINDOWS("needs symbolic links");
    if (c.kind != DIRECTORY && c.kind != LINK_TO_FILE) SKIP_ON_WINDOWS("needs FIFOs and /dev/zero");
    // G.000 holds the header and a whole entry, G.001 a second entry.
    set_description set;
    set.entries = {{0, "A", literal_stream("first")}, {0, "B", literal_stream("second")}};
    set.cuts = {2 + 1 + 2 + 4 + literal_stream("first").size()};
    ASSERT_EQ(write_set(d.work, "G", set), 2);
    std::string elsewhere = d.root + "/elsewhere", path = at(c.big_file);
    ASSERT_EQ(make_directory(elsewhere, 0700), 0);
    ASSERT_EQ(rename(path.c_str(), (elsewhere + "/" + c.big_file).c_str()), 0);
    switch (c.kind) {
    case FIFO: ASSERT_EQ(make_fifo(path), 0); break;
    case LINK_TO_FIFO:
        ASSERT_EQ(make_fifo(at("pipe")), 0);
        ASSERT_EQ(make_symlink("pipe", path), 0);
        break;
    case LINK_TO_DEV_ZERO: ASSERT_EQ(make_symlink("/dev/zero", path), 0); break;
    case DIRECTORY: ASSERT_EQ(make_directory(path, 0700), 0); break;
    case LINK_TO_FILE: ASSERT_EQ(make_symlink((elsewhere + "/" + c.big_file), path), 0); break;
    }
    auto before = big_files_in(d.work, "G");
    std::string kept = read_file(elsewhere + "/" + c.big_file);

    run_result r = run({"G", "2"});
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 0) {
        EXPECT_EQ(big_files_in(d.work, "G"), (std::map<std::string, std::string>{}));
    } else {
        EXPECT_EQ(big_files_in(d.work, "G"), before) << "a failed run keeps its set";
    }
    // What a link led to stays as it was, deleted or not.
    EXPECT_EQ(read_file(elsewhere + "/" + c.big_file), kept);
    std::vector<std::string> tree;
    for (auto &p : list_tree(d.work))
        if (!before.count(p) && !before.count(p.substr(0, p.find('/')))) tree.push_back(p);
    EXPECT_EQ(tree, c.tree);
    EXPECT_EQ(outside_damage(d, {"elsewhere"}), "");
}

const std::string first_refused = "Could not open -> G.000 <- for reading\n";
const std::string second_refused = "Uncompressing A\nCould not open -> G.001 <- for reading\n";

INSTANTIATE_TEST_SUITE_P(
    Table, SpecialFiles,
    ::testing::Values(SpecialCase{"FIFO at the first", "G.000", FIFO, first_refused, 1, {}},
                      SpecialCase{"FIFO at the second", "G.001", FIFO, second_refused, 1, {"A"}},
                      SpecialCase{"link to a FIFO", "G.000", LINK_TO_FIFO, first_refused, 1, {"pipe"}},
                      SpecialCase{"link to a FIFO at the second", "G.001", LINK_TO_FIFO, second_refused, 1,
                                  {"A", "pipe"}},
                      SpecialCase{"dev zero through a link", "G.000", LINK_TO_DEV_ZERO, first_refused, 1, {}},
                      SpecialCase{"dev zero at the second", "G.001", LINK_TO_DEV_ZERO, second_refused, 1, {"A"}},
                      SpecialCase{"directory at the first", "G.000", DIRECTORY, first_refused, 1, {}},
                      SpecialCase{"directory at the second", "G.001", DIRECTORY, second_refused, 1, {"A"}},
                      SpecialCase{"link to a regular file", "G.001", LINK_TO_FILE,
                                  "Uncompressing A\nUncompressing B\nAll done!\n\n", 0, {"A", "B"}}),
    [](const auto &info) {
        std::string n = info.param.what;
        for (auto &ch : n) if (!isalnum((unsigned char)ch)) ch = '_';
        return n;
    });

}  // namespace
