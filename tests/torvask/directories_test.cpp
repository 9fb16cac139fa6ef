// Creation of the listed directories, level by level, through the host
// layer; the trace of its calls shows what was tested and made, in order.
#include "set_fixture.h"
#include "trace.h"

namespace {

struct DirCase {
    const char *what;
    std::vector<std::string> listed;
    int64_t count;                       // stored directory count; -1: the list's size
    std::vector<std::string> existing;   // made before the run: "D/" a directory, else a file
    std::vector<std::string> mkdirs;     // the creations the run makes, in order
    std::string out;                     // "" : the run succeeds
    std::vector<std::string> tree;       // the work directory afterwards, without the set
    // Where Windows differs: its file system matches a level in any case, so
    // the host layer makes a level by its stored spelling.
    std::vector<std::string> mkdirs_on_windows = {};
};

void PrintTo(const DirCase &c, std::ostream *os) { *os << c.what; }

class Directories : public SetTest, public ::testing::WithParamInterface<DirCase> {};

TEST_P(Directories, AreMadeLevelByLevel) {
    const DirCase &c = GetParam();
    for (auto &e : c.existing) {
        if (e.back() == '/') make_directory(at(e), 0755);
        else write_file(at(e), "file");
    }
    set_description set;
    set.directories = c.listed;
    set.directory_count = c.count;
    write_set(work, "D", set);
    std::string trace = root + "/trace";
    run_result r = torvask({"D", "1"}, {{"TORVASK_TRACE_CALLS", trace}});

    std::vector<std::string> mkdirs;
    int tests_in_work = 0;
    for (auto &call : read_trace(trace)) {
        bool in_work = call.name.rfind("./", 0) == 0 || call.name == ".";
        if (call.service == "mkdir") mkdirs.push_back(call.name.substr(2));
        if (call.service == "exists" && in_work) ++tests_in_work;
        EXPECT_NE(call.name, ".") << "the root is never tested or made";
    }
    EXPECT_EQ(mkdirs, on_windows && !c.mkdirs_on_windows.empty() ? c.mkdirs_on_windows : c.mkdirs);
    if (c.mkdirs.empty() && c.existing.empty()) {
        EXPECT_EQ(tests_in_work, 0) << "no file-system call at all";
    }
    if (c.out.empty()) {
        EXPECT_EQ(r.status, 0) << r.out;
    } else {
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, 1);
    }
    std::vector<std::string> tree;
    for (auto &p : list_tree(work))
        if (p != "D.000") tree.push_back(p);
    EXPECT_EQ(tree, c.tree);
}

const char *const fail = "ERROR - Could not create sub-directory -> ";

INSTANTIATE_TEST_SUITE_P(
    Table, Directories,
    ::testing::Values(
        DirCase{"nested", {"GAME\\DATA\\MAPS"}, -1, {}, {"GAME", "GAME/DATA", "GAME/DATA/MAPS"}, "",
                {"GAME/", "GAME/DATA/", "GAME/DATA/MAPS/"}},
        DirCase{"trailing backslash", {"GAME\\DATA\\"}, -1, {}, {"GAME", "GAME/DATA"}, "",
                {"GAME/", "GAME/DATA/"}},
        DirCase{"rooted", {"\\GAME"}, -1, {}, {"GAME"}, "", {"GAME/"}},
        DirCase{"empty names", {"", "\\", "/"}, -1, {}, {}, "", {}},
        DirCase{"count 0", {}, 0, {}, {}, "", {}},
        DirCase{"count -1", {}, 0xFFFF, {}, {}, "", {}},
        DirCase{"twice and after its parent", {"A\\B", "A", "A\\B"}, -1, {}, {"A", "A/B"}, "",
                {"A/", "A/B/"}},
        DirCase{"existing in another case", {"DATA\\SUB"}, -1, {"Data/"}, {"Data/SUB"}, "",
                {"Data/", "Data/SUB/"}, {"DATA/SUB"}},
        DirCase{"file in a middle level", {"F\\SUB\\DEEP"}, -1, {"F"}, {"F/SUB"},
                std::string(fail) + "F\\SUB\n", {"F"}},
        DirCase{"file at the last level", {"OK\\F"}, -1, {"OK/", "OK/F"}, {}, "", {"OK/", "OK/F"}}),
    [](const auto &info) {
        std::string n = info.param.what;
        for (auto &ch : n) if (!isalnum((unsigned char)ch)) ch = '_';
        return n;
    });

TEST_F(SetTest, ADirectoryThatCannotBeCreatedStopsTheRunShowingThePathUpToIt) {
    // Each creation of the list fails in turn (the host layer's switch):
    // the message shows the path cut just behind the failing level.
    set_description set;
    set.directories = {"GAME\\RO\\"};
    set.entries = {{1, "X", literal_stream("x")}};
    std::string trace = root + "/trace";
    write_set(work, "D", set);
    ASSERT_EQ(torvask({"D", "1"}, {{"TORVASK_TRACE_CALLS", trace}}).status, 0);
    std::vector<unsigned long> creations;
    for (auto &call : read_trace(trace))
        if (call.service == "mkdir") creations.push_back(call.number);
    ASSERT_EQ(creations.size(), 2u);
    const char *shown[] = {"GAME", "GAME\\RO"};
    for (int i = 0; i < 2; ++i) {
        remove_tree(work);
        make_directory(work, 0755);
        write_set(work, "D", set);
        run_result r = torvask({"D", "1"}, {{"TORVASK_FAIL_CALL", std::to_string(creations[i])}});
        EXPECT_EQ(r.out, std::string(fail) + shown[i] + "\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(path_exists(at("D.000")));
    }
}

TEST_F(SetTest, AFileStandingAtAListedDirectoryShowsWhenItsEntryIsWritten) {
    write_file(at("F"), "in the way");
    set_description set;
    set.directories = {"F"};
    set.entries = {{1, "X", literal_stream("x")}};
    write_set(work, "D", set);
    run_result r = torvask({"D", "1"});
    EXPECT_EQ(r.out, "Could not open destination file -> F\\X\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(at("F")), "in the way");
}

}  // namespace
