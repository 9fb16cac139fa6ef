// pack and extract under a limit on address space, for a table of -j: the
// workers that can start run and the others are not started, so every -j
// gives what -j 1 gives where -j 1 succeeds, and a run that cannot get its
// memory ends with its message, status 1 and no temporary left.
#include <unistd.h>

#include "bigfile_fixture.h"
#include "emulation.h"

namespace {

const char *const JOBS[] = {"1", "8", "16", "64"};
// Megabytes of address space: from where the tool can barely start to where
// every -j has room for several workers.
const int LIMITS_MB[] = {5, 6, 7, 8, 10, 12, 14, 16, 20, 24, 32, 48};

class Memory : public BigfileTest {
protected:
    void SetUp() override {
        BigfileTest::SetUp();
#ifdef TORVASK_INSTRUMENTED
        GTEST_SKIP() << "the sanitizers' runtimes need more address space than any limit here";
#endif
        if (tools_emulated) GTEST_SKIP() << "under the emulator the address-space limit falls on the emulator";
        SKIP_ON_WINDOWS("needs prlimit to limit the address space");
        if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/prlimit to set the limit";
        // Files of many pieces, whose streams are held while their length
        // is not known, and many small ones.
        std::map<std::string, std::string> files = {{"BIG.BIN", noise(3u << 20, 7)}, {"TEXT.TXT", prose(2u << 20)}};
        for (int i = 1; i <= 150; ++i) files["SMALL/F" + std::to_string(i) + ".DAT"] = noise(size_t(i) * 61, unsigned(i));
        tree = fresh("tree");
        make_tree(tree, files);
    }

    run_result limited(int mb, const std::string &cwd, std::vector<std::string> args) {
        std::vector<std::string> full = {"--as=" + std::to_string(mb << 20), "--", bigfile_binary()};
        full.insert(full.end(), args.begin(), args.end());
        return run_binary("/usr/bin/prlimit", cwd, full, {{"TMP", tmp}});
    }

    std::string tree;
};

const char OUT_OF_MEMORY[] = "bigfile: out of memory\n";

// The temporaries of a run left below dir (none may be).
std::vector<std::string> temporaries(const std::string &dir) {
    std::vector<std::string> left;
    for (const std::string &p : list_tree(dir))
        if (p.find(".bigfile-") != std::string::npos) left.push_back(p);
    return left;
}

TEST_F(Memory, PackGivesTheSetOfOneJobOrRunsOutCleanly) {
    const std::string whole = fresh("whole");
    ASSERT_EQ(run_binary(bigfile_binary(), whole, {"-q", "pack", "S", tree, "-j", "1"}).status, 0);
    const std::vector<std::string> expected = read_big_files(whole, "S");
    int ran_out = 0, packed = 0;
    for (int mb : LIMITS_MB) {
        bool one_job_packed = false;
        for (const char *jobs : JOBS) {
            SCOPED_TRACE(std::to_string(mb) + " MB, -j " + jobs);
            const std::string dir = fresh("pack-" + std::to_string(mb) + "-" + jobs);
            run_result r = limited(mb, dir, {"-q", "pack", "S", tree, "-j", jobs});
            // Whether the loader finds room for the program and its shared
            // libraries near the limit moves with where they are placed, not
            // with -j: no code of the tool ran, so the run tells nothing.
            if (never_started(r)) continue;
            if (r.status == 0) {
                EXPECT_EQ(r.err, "");
                EXPECT_EQ(read_big_files(dir, "S"), expected);
                one_job_packed |= jobs == std::string("1");
                ++packed;
            } else {
                EXPECT_FALSE(one_job_packed) << "-j 1 packed the set under this limit";
                EXPECT_EQ(r.status, 1);
                EXPECT_EQ(r.err, OUT_OF_MEMORY);
                // Nothing left: no big file, no temporary.
                EXPECT_EQ(list_tree(dir), std::vector<std::string>{});
                ++ran_out;
            }
        }
    }
    EXPECT_GT(ran_out, 0) << "no limit made pack run out of memory";
    EXPECT_GT(packed, 0);
}

TEST_F(Memory, ExtractGivesTheTreeOfOneJobOrRunsOutCleanly) {
    const std::string set = fresh("set");
    ASSERT_EQ(run_binary(bigfile_binary(), set, {"-q", "pack", "S", tree}).status, 0);
    const std::string expected = fresh("expected");
    run_result one = run_binary(bigfile_binary(), work, {"extract", set + "/S", "-j", "1", "-C", expected});
    ASSERT_EQ(one.status, 0) << one.err;
    int extracted = 0;
    for (int mb : LIMITS_MB) {
        bool one_job_extracted = false;
        for (const char *jobs : JOBS) {
            SCOPED_TRACE(std::to_string(mb) + " MB, -j " + jobs);
            const std::string out = fresh("extract-" + std::to_string(mb) + "-" + jobs);
            run_result r = limited(mb, work, {"extract", set + "/S", "-j", jobs, "-C", out});
            // Whether the loader finds room for the program and its shared
            // libraries near the limit moves with where they are placed, not
            // with -j: no code of the tool ran, so the run tells nothing.
            if (never_started(r)) continue;
            EXPECT_EQ(temporaries(out), std::vector<std::string>{});
            if (r.status == 0) {
                EXPECT_EQ(r.out, one.out);
                EXPECT_EQ(r.err, one.err);
                expect_same_tree(expected, out);
                one_job_extracted |= jobs == std::string("1");
                ++extracted;
            } else {
                EXPECT_FALSE(one_job_extracted) << "-j 1 extracted the set under this limit";
                EXPECT_EQ(r.status, 1);
                EXPECT_EQ(r.err.substr(r.err.size() > 23 ? r.err.size() - 23 : 0), OUT_OF_MEMORY) << r.err;
            }
        }
    }
    EXPECT_GT(extracted, 0);
}

// The main thread's stack: the system maps 128 KB of it at the start, and
// past that it grows only while the address space has room, so that under
// a limit a deeper call ends the process with SIGSEGV instead of the tool's
// own message. Every command, with the work on that thread (-j 1), stays
// within what is mapped at the start: under a stack limit of 128 KB, which
// no growth passes, each does its work.
class MainStack : public BigfileTest {
protected:
    void SetUp() override {
        BigfileTest::SetUp();
#ifdef TORVASK_INSTRUMENTED
        GTEST_SKIP() << "the sanitizers' frames are larger than the tool's own";
#endif
        if (tools_emulated) GTEST_SKIP() << "under the emulator the stack limit falls on the emulator";
        SKIP_ON_WINDOWS("needs prlimit to limit the stack");
        if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/prlimit to set the limit";
    }
};

TEST_F(MainStack, EveryCommandWorksWithinTheStackMappedAtTheStart) {
    const std::string tree = fresh("tree");
    make_tree(tree, {{"BIG.BIN", noise(300 << 10, 3)}, {"READ.TXT", prose(40 << 10)}, {"SUB/A.DAT", noise(900, 4)}});
    const std::string set = fresh("set");
    ASSERT_EQ(run_binary(bigfile_binary(), set, {"-q", "pack", "S", tree}).status, 0);
    write_file(tree + "/SUB/A.DAT", noise(700, 5));  // for update to replace
    const struct {
        std::vector<std::string> args;
        bool changes;  // runs on a copy of the set
    } commands[] = {
        {{"pack", "P", tree, "-j", "1"}, false},
        {{"list", "S"}, false},
        {{"test", "S", "-j", "1"}, false},
        {{"extract", "S", "-j", "1", "-C", "out"}, false},
        {{"compare", "S", tree}, false},
        {{"add", "S", tree + "/SUB/A.DAT"}, true},
        {{"delete", "S", "SUB"}, true},
        {{"update", "S", tree, "-j", "1"}, true},
        {{"resplit", "S", "100k"}, true},
    };
    for (const auto &c : commands) {
        SCOPED_TRACE(c.args[0]);
        std::string dir = set;
        if (c.changes) {
            dir = fresh("copy-" + c.args[0]);
            write_file(dir + "/S.000", read_file(set + "/S.000"));
        }
        std::vector<std::string> full = {"--stack=" + std::to_string(128 << 10), "--", bigfile_binary(), "-q"};
        full.insert(full.end(), c.args.begin(), c.args.end());
        run_result r = run_binary("/usr/bin/prlimit", dir, full, {{"TMP", tmp}});
        // compare finds SUB/A.DAT changed: 1, and says so.
        EXPECT_EQ(r.status, c.args[0] == "compare" ? 1 : 0) << r.err;
    }
}

}  // namespace
