// Failed system calls, met for real: no permission, a read-only file
// system, a missing level, a file where a directory goes, a directory that
// cannot be searched, a full disk. Each message of bigfile ends with the
// system's reason, says that a thing could not be looked at rather than
// that it is absent, and never names a temporary of the tool's own.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <sstream>

#include "bigfile_fixture.h"
#include "host/error_text.h"
#include "trace.h"

namespace {

// What a row needs of the host beyond a scratch directory.
enum row_needs {
    NOTHING,
    UNPRIVILEGED,  // modes that hold for the tool: as nobody when the tests run as root
    READ_ONLY,     // a read-only file system at ../ro (root alone mounts one)
    SMALL,         // a file system of 64 KiB at ../small
};

class Failures;

struct failure_row {
    const char *name;
    row_needs needs;
    set_description set;  // written as work/S
    // Makes the scene below the scratch root (beside work) before the run.
    void (*scene)(Failures *t);
    std::vector<std::string> args;  // run in work
    std::string err;                // all of standard error
    // Where Windows tells another reason (the system's own), its message.
    std::string windows_err = "";
    std::string out = "";  // all of standard output, where the command reports there
};

void PrintTo(const failure_row &row, std::ostream *os) { *os << row.name; }

class Failures : public BigfileTest, public ::testing::WithParamInterface<failure_row> {
public:
    // A directory beside work with a mode (restored before it is removed).
    void directory(const std::string &name, unsigned mode) {
        std::string dir = root + "/" + name;
        ASSERT_EQ(make_directory(dir, 0755), 0);
        ASSERT_EQ(change_mode(dir, mode), 0);
        moded.push_back(dir);
    }
    // Gives a directory made by directory() another mode.
    void restrict_directory(const std::string &name, unsigned mode) {
        ASSERT_EQ(change_mode(root + "/" + name, mode), 0);
    }
    std::string scratch() const { return root; }
    // The row's set in ../sets, its S.001 not to be read.
    void later_big_file_unreadable() {
        directory("sets", 0755);
        write_set(root + "/sets", "S", GetParam().set);
        ASSERT_EQ(change_mode(root + "/sets/S.001", 0), 0);
    }
    // A tree to pack beside work: a small file and one that does not
    // compress, 150 000 bytes.
    void tree() {
        directory("tree", 0755);
        write_file(root + "/tree/A.TXT", "a");
        write_file(root + "/tree/NOISE.BIN", noise(150000, 5));
    }
    // A directory beside work that holds a set S (its big file named
    // `spelled`), then given a mode.
    void set_directory(const std::string &name, unsigned mode, const std::string &spelled = "S.000") {
        directory(name, 0755);
        write_file(root + "/" + name + "/" + spelled, std::string("\0\0", 2));  // no directories, no entries
        restrict_directory(name, mode);
    }

protected:
    std::vector<std::string> mounts, moded;
    void TearDown() override {
        for (const std::string &dir : moded) change_mode(dir, 0755);
        for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) unmount(*it);
        BigfileTest::TearDown();
    }
    // Mounts a tmpfs below the root; false when not possible here.
    bool mounted(const std::string &name, const std::string &options) {
        std::string dir = root + "/" + name;
        if (!mount_tmpfs(dir, options)) return false;
        mounts.push_back(dir);
        return true;
    }
};

set_description entries(std::vector<set_entry> list, std::vector<std::string> dirs = {}) {
    set_description set;
    set.directories = std::move(dirs);
    set.entries = std::move(list);
    return set;
}

// Two entries, the second's data running on from S.000 into S.001.
set_description later_big_file() {
    set_description set = entries({{0, "A.TXT", literal_stream("a")}, {0, "B.BIN", literal_stream(noise(3000, 6))}});
    set.cuts = {set_stream(set).size() - 1000};
    return set;
}

const failure_row rows[] = {
    {"extract_into_a_directory_the_user_may_not_write", UNPRIVILEGED,
     entries({{0, "A.TXT", literal_stream("a")}}), [](Failures *t) { t->directory("dest", 0555); },
     {"extract", "S", "-C", "../dest/x"}, "bigfile: cannot create directory ../dest/x: Permission denied\n"},
    {"extract_into_a_directory_the_user_may_not_search", UNPRIVILEGED,
     entries({{0, "A.TXT", literal_stream("a")}}), [](Failures *t) { t->directory("locked", 0600); },
     {"extract", "S", "-C", "../locked"}, "bigfile: cannot enter directory ../locked: Permission denied\n"},
    {"extract_below_a_directory_the_user_may_not_search", UNPRIVILEGED,
     entries({{0, "A.TXT", literal_stream("a")}}), [](Failures *t) { t->directory("locked", 0600); },
     {"extract", "S", "-C", "../locked/x"}, "bigfile: cannot create directory ../locked/x: Permission denied\n"},
    {"extract_onto_a_read_only_file_system", READ_ONLY, entries({{0, "EMPTY.DAT", literal_stream("")}}), nullptr,
     {"extract", "S", "-C", "../ro"}, "bigfile: ../ro/EMPTY.DAT: cannot create the file: Read-only file system\n"},
    {"extract_a_listed_directory_onto_a_read_only_file_system", READ_ONLY,
     entries({{1, "A.TXT", literal_stream("a")}}, {"SUB"}), nullptr, {"extract", "S", "-C", "../ro"},
     "bigfile: cannot create directory ../ro/SUB: Read-only file system\n"},
    {"extract_into_a_directory_the_set_does_not_list", NOTHING,
     entries({{0, "NODIR\\A.TXT", literal_stream("a")}}), [](Failures *t) { t->directory("dest", 0755); },
     {"extract", "S", "-C", "../dest"}, "bigfile: ../dest/NODIR/A.TXT: cannot create the file: No such file or directory\n"},
    {"extract_a_listed_directory_below_a_file", NOTHING, entries({{1, "A.TXT", literal_stream("a")}}, {"F\\SUB"}),
     [](Failures *t) {
         t->directory("dest", 0755);
         write_file(t->scratch() + "/dest/F", "a file");
     },
     {"extract", "S", "-C", "../dest"}, "bigfile: cannot create directory ../dest/F/SUB: Not a directory\n"},
    {"extract_a_selected_entry_below_a_file", NOTHING, entries({{1, "A.TXT", literal_stream("a")}}, {"F\\SUB"}),
     [](Failures *t) {
         t->directory("dest", 0755);
         write_file(t->scratch() + "/dest/F", "a file");
     },
     {"extract", "S", "*", "-C", "../dest"},
     "bigfile: ../dest/F/SUB/A.TXT: cannot create directory ../dest/F/SUB: Not a directory\n"},
    {"extract_onto_a_full_disk", SMALL, entries({{0, "BIG", literal_stream(noise(150000, 4))}}), nullptr,
     {"extract", "S", "-C", "../small"}, "bigfile: ../small/BIG: cannot write the file: No space left on device\n"},

    // Finding the set: a test that fails is no missing big file.
    {"list_a_big_file_the_user_may_not_read", UNPRIVILEGED, {},
     [](Failures *t) {
         t->set_directory("sets", 0755);
         change_mode(t->scratch() + "/sets/S.000", 0);
     },
     {"list", "../sets/S"}, "bigfile: cannot open ../sets/S.000: Permission denied\n"},
    {"list_a_set_in_a_directory_the_user_may_not_search", UNPRIVILEGED, {},
     [](Failures *t) { t->set_directory("private", 0600); }, {"list", "../private/S"},
     "bigfile: cannot search ../private: Permission denied\n"},
    {"test_a_set_in_a_directory_the_user_may_not_read", UNPRIVILEGED, {},
     [](Failures *t) { t->set_directory("hidden", 0333, "s.000"); }, {"test", "../hidden/S"},
     "bigfile: cannot read directory ../hidden: Permission denied\n"},
    {"list_a_set_below_a_file", NOTHING, {}, [](Failures *t) { write_file(t->scratch() + "/file", "a file"); },
     {"list", "../file/S"}, "bigfile: cannot look up ../file/S.000: Not a directory\n",
     "bigfile: cannot read directory ../file: No such file or directory\n"},
    {"test_a_set_in_a_missing_directory", NOTHING, {}, nullptr, {"test", "../nosuchdir/S"},
     "bigfile: cannot read directory ../nosuchdir: No such file or directory\n"},

    // Reading the data: a big file after the first that cannot be opened.
    {"test_a_later_big_file_the_user_may_not_read", UNPRIVILEGED, later_big_file(),
     [](Failures *t) { t->later_big_file_unreadable(); }, {"test", "../sets/S"}, "", "",
     "bad entry 2, B.BIN (data in S.000): could not open ../sets/S.001: Permission denied\n"
     "stopped: could not open ../sets/S.001: Permission denied\n"
     "../sets/S: 2 entries, 1 bad, stopped before the end\n"},
    {"extract_a_later_big_file_the_user_may_not_read", UNPRIVILEGED, later_big_file(),
     [](Failures *t) {
         t->later_big_file_unreadable();
         t->directory("dest", 0777);
     },
     {"extract", "../sets/S", "-C", "../dest"}, "bigfile: ../dest/B.BIN: could not open ../sets/S.001: Permission denied\n"
     "bigfile: stopped: could not open ../sets/S.001: Permission denied\n"},
    // Packing: the tree, the output directory, and the big files written.
    {"pack_into_a_directory_the_user_may_not_write", UNPRIVILEGED, {},
     [](Failures *t) {
         t->tree();
         t->directory("out", 0555);
     },
     {"pack", "../out/G", "../tree"}, "bigfile: cannot create ../out/G.000: Permission denied; nothing written\n"},
    {"pack_onto_a_read_only_file_system", READ_ONLY, {}, [](Failures *t) { t->tree(); }, {"pack", "../ro/G", "../tree"},
     "bigfile: cannot create ../ro/G.000: Read-only file system; nothing written\n"},
    {"pack_onto_a_full_disk", SMALL, {}, [](Failures *t) { t->tree(); }, {"pack", "../small/G", "../tree", "--binary"},
     "bigfile: write error in ../small/G.000: No space left on device; nothing written\n"},
    {"pack_a_missing_tree", NOTHING, {}, nullptr, {"pack", "G", "../nosuchdir"},
     "bigfile: cannot pack ../nosuchdir: No such file or directory\n"},
    {"pack_into_a_missing_directory", NOTHING, {}, [](Failures *t) { t->tree(); },
     {"pack", "../nosuchdir/G", "../tree"},
     "bigfile: cannot write the set into ../nosuchdir: No such file or directory\n"},
    {"pack_below_a_file", NOTHING, {}, [](Failures *t) { write_file(t->scratch() + "/file", "a file"); },
     {"pack", "G", "-C", "../file"}, "bigfile: cannot pack ../file: Not a directory\n"},
    {"pack_a_file_the_user_may_not_read", UNPRIVILEGED, {},
     [](Failures *t) {
         t->tree();
         change_mode(t->scratch() + "/tree/A.TXT", 0);
     },
     {"pack", "G", "../tree"},
     "bigfile: cannot read file ../tree/A.TXT: Permission denied\n"
     "bigfile: pack stopped: 1 problem in the tree, nothing written\n"},
    // What could not be read could be stored: it is no name to leave out.
    {"pack_a_file_the_user_may_not_read_skipping_the_unstorable", UNPRIVILEGED, {},
     [](Failures *t) {
         t->tree();
         change_mode(t->scratch() + "/tree/A.TXT", 0);
     },
     {"pack", "G", "../tree", "--skip-unstorable"},
     "bigfile: cannot read file ../tree/A.TXT: Permission denied\n"
     "bigfile: pack stopped: 1 problem in the tree, nothing written\n"},
    {"pack_a_directory_the_user_may_not_search", UNPRIVILEGED, {},
     [](Failures *t) {
         t->tree();
         t->directory("tree/SUB", 0755);
         write_file(t->scratch() + "/tree/SUB/B.TXT", "b");
         t->restrict_directory("tree/SUB", 0644);
     },
     {"pack", "G", "../tree"},
     "bigfile: cannot read ../tree/SUB/B.TXT: Permission denied\n"
     "bigfile: pack stopped: 1 problem in the tree, nothing written\n"},
    {"pack_a_directory_the_user_may_not_read", UNPRIVILEGED, {},
     [](Failures *t) {
         t->tree();
         t->directory("tree/SUB", 0333);
     },
     {"pack", "G", "../tree"},
     "bigfile: cannot read directory ../tree/SUB: Permission denied\n"
     "bigfile: pack stopped: 1 problem in the tree, nothing written\n"},
};

TEST_P(Failures, EndWithTheSystemsReason) {
    const failure_row &row = GetParam();
    if (row.needs != NOTHING) SKIP_ON_WINDOWS("needs directory modes or a mount");
    if (row.needs == READ_ONLY) {
        if (!mounted("ro", "size=64k,mode=0755")) GTEST_SKIP() << "needs root to mount a read-only tmpfs";
        ASSERT_TRUE(remount_read_only(root + "/ro"));
    }
    if (row.needs == SMALL && !mounted("small", "size=64k,mode=0755"))
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    write_set(work, "S", row.set);
    std::vector<std::string> parts = read_big_files(work, "S");
    if (row.scene) row.scene(this);
    if (HasFatalFailure()) return;
    run_result r;
    if (row.needs == UNPRIVILEGED) {
        std::string why_not;
        r = bigfile_unprivileged(row.args, &why_not);
        if (!why_not.empty()) GTEST_SKIP() << why_not;
    } else {
        r = bigfile(row.args);
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, on_windows && !row.windows_err.empty() ? row.windows_err : row.err);
    EXPECT_EQ(r.out.find(".bigfile-"), std::string::npos) << r.out;
    if (!row.out.empty()) {
        EXPECT_EQ(r.out, row.out);
    }
    EXPECT_EQ(read_big_files(work, "S"), parts);
}

INSTANTIATE_TEST_SUITE_P(Table, Failures, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<failure_row> &info) {
                             return std::string(info.param.name);
                         });

TEST(ErrorText, IsTheSystemsOwnWords) {
    EXPECT_EQ(host_error_text(ENOENT), "No such file or directory");
    EXPECT_EQ(host_error_text(HOST_ERROR_NOT_REGULAR), "Not a regular file");
    // A Windows error the C library has no code for keeps the system's
    // words (ERROR_INVALID_PARAMETER: their text depends on the system), not
    // "Unknown error", and the line goes on after them.
    if (on_windows) {
        std::string words = host_error_text(HOST_ERROR_SYSTEM + 87);
        EXPECT_FALSE(words.empty());
        EXPECT_EQ(words.find("nknown"), std::string::npos) << words;
        EXPECT_NE(words, host_error_text(EIO));
        EXPECT_TRUE(words.back() != '.' && words.back() != '\n') << words;
    }
}

// A line of test or list about a failure: each bad entry and where the walk
// stopped (standard output), every message (standard error).
bool told_failure(const std::string &line) {
    return line.rfind("bad entry ", 0) == 0 || line.rfind("stopped: ", 0) == 0 || line.rfind("bigfile: ", 0) == 0;
}

// Every call of a run failed in turn through the host layer's switch,
// which fails it as the system would with EIO: each line that tells of the
// failure gives that reason, and none names a temporary of the tool's own.
class EveryFailedCall : public BigfileTest {
protected:
    // The lines of `text` that `tells` picks, each of which must give the
    // reason.
    static void expect_reasons(const std::string &text, bool (*tells)(const std::string &line)) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (!tells(line)) continue;
            EXPECT_NE(line.find(": Input/output error"), std::string::npos) << line;
            EXPECT_EQ(line.find(".bigfile-"), std::string::npos) << line;
        }
    }
    void each_call(const std::vector<std::string> &args, void (*check)(const run_result &r)) {
        std::string trace = root + "/trace";
        ASSERT_EQ(bigfile(args, {{"TORVASK_TRACE_CALLS", trace}}).status, 0);
        std::vector<traced_call> calls = read_trace(trace);
        ASSERT_GT(calls.size(), 10u);
        for (const traced_call &call : calls) {
            SCOPED_TRACE("call " + std::to_string(call.number) + ", " + call.service + " " + call.name);
            remove_tree(root + "/out");
            make_directory(root + "/out", 0755);
            run_result r = bigfile(args, {{"TORVASK_FAIL_CALL", std::to_string(call.number)}});
            EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
            if (r.status != 0) check(r);
        }
    }
};

TEST_F(EveryFailedCall, OfPackTellsTheSystemsReason) {
    make_tree(fresh("tree"), {{"A.TXT", "a"}, {"SUB/B.TXT", prose(500)}, {"BIG.BIN", noise(3000, 7)}});
    fresh("out");
    each_call({"pack", "../out/G", "../tree", "--volume-size", "2000", "-j", "1"}, [](const run_result &r) {
        EXPECT_NE(r.err, "");
        // All but the count of the tree's problems.
        expect_reasons(r.err, [](const std::string &line) { return line.rfind("bigfile: pack stopped: ", 0) != 0; });
    });
}

TEST_F(EveryFailedCall, OfTestAndListTellsTheSystemsReason) {
    set_description set = entries({{0, "A.TXT", literal_stream("a")}, {0, "B.BIN", literal_stream(noise(300, 8))}});
    set.directories = {"SUB"};
    set.entries.push_back({1, "C.TXT", literal_stream("c")});
    set.cuts = {set_stream(set).size() / 2};
    int count = write_set(work, "S", set);
    // With the count: without one, each of 1000 names is looked for.
    const std::string n = std::to_string(count);
    for (const std::vector<std::string> &args : {std::vector<std::string>{"test", "S", n, "-j", "1"},
                                                 {"test", "S", n, "-j", "3"}, {"list", "S", n}}) {
        SCOPED_TRACE(args[0]);
        each_call(args, [](const run_result &r) {
            expect_reasons(r.err, told_failure);
            expect_reasons(r.out, told_failure);
        });
    }
}

// explode and implode, from a file and from standard input: every failed
// call of theirs says why, and a run that fails says it on one line.
TEST_F(EveryFailedCall, OfExplodeAndImplodeTellsTheSystemsReason) {
    // Enough for several reads and writes of each.
    write_file(root + "/data", prose(200000) + noise(300000, 5));
    write_file(root + "/stream", literal_stream(prose(60000)));
    for (const std::vector<std::string> &args : {std::vector<std::string>{"implode", "../data", "--ascii"},
                                                 {"explode", "../stream"}}) {
        SCOPED_TRACE(args[0]);
        each_call(args, [](const run_result &r) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            expect_reasons(r.err, [](const std::string &) { return true; });
        });
    }
}

}  // namespace
