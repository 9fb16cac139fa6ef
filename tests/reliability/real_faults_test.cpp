// Real faults, no switch: a full file system under the extraction and under
// TMP, a directory where a big file should be, and destinations that cannot
// be created. Each gives its message and status 1 with the set intact.
#include "guarded.h"

namespace {

// A small tmpfs mounted for the test (root only), unmounted at the end.
class RealFaults : public GuardedTest {
protected:
    std::vector<std::string> mounts;
    void TearDown() override {
        for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) unmount(*it);
        GuardedTest::TearDown();
    }
    // Mounts a tmpfs at dir (made if missing); false, with a skip, when not
    // possible here.
    bool mount_tmpfs(const std::string &dir, const std::string &options) {
        if (!::mount_tmpfs(dir, options)) return false;
        mounts.push_back(dir);
        return true;
    }
    void remount_read_only(const std::string &dir) {
        ASSERT_TRUE(::remount_read_only(dir));
    }
};

TEST_F(RealFaults, AFullExtractionDirectoryStopsTheRunWithTheSetIntact) {
    // The set lives on the small file system too; what is left is less than
    // the big entry decodes to. The small entry before it still fits.
    std::string small = d.root + "/small";
    if (!mount_tmpfs(small, "size=256k,mode=0700"))
        GTEST_SKIP() << "needs root and tmpfs to make a full file system";
    set_description set;
    set.entries = {{0, "FIRST", literal_stream("fits")}, {0, "BIG", literal_stream(noise(150000, 1))}};
    int count = write_set(small, "G", set);
    auto before = big_files_in(small, "G");
    guarded_dirs here = d;
    here.work = small;
    run_result r = run_guarded(here, {"G", std::to_string(count)});
    EXPECT_EQ(r.out, "Uncompressing FIRST\nUncompressing BIG\nError writing BIG\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(big_files_in(small, "G"), before);
    EXPECT_EQ(read_file(small + "/FIRST"), "fits");
    EXPECT_EQ(outside_damage(d, {"small"}), "");
}

TEST_F(RealFaults, AFullTemporaryDirectoryStopsTheStaging) {
    if (!mount_tmpfs(d.tmp, "size=64k,mode=0700"))
        GTEST_SKIP() << "needs root and tmpfs to make a full file system";
    set_description set;
    set.entries = {{0, "BIG", literal_stream(noise(100000, 2))}};
    set.cuts = {40000};  // staged from two big files
    int count = write_set(d.work, "G", set);
    auto before = big_files_in(d.work, "G");
    run_result r = run({"G", std::to_string(count)});
    EXPECT_EQ(r.out, "Error writing BIG\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(big_files_in(d.work, "G"), before);
    EXPECT_EQ(list_tree(d.work), (std::vector<std::string>{"G.000", "G.001"}));
    EXPECT_EQ(outside_damage(d), "");
}

TEST_F(RealFaults, ADirectoryInPlaceOfTheFirstBigFileIsRefusedAtTheOpen) {
    ASSERT_EQ(make_directory(at("G.000"), 0700), 0);
    write_file(at("G.000/inside"), "kept");
    run_result r = run({"G", "1"});
    EXPECT_EQ(r.out, "Could not open -> G.000 <- for reading\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(list_tree(d.work), (std::vector<std::string>{"G.000/", "G.000/inside"}));
    EXPECT_EQ(read_file(at("G.000/inside")), "kept");
    EXPECT_EQ(outside_damage(d), "");
}

TEST_F(RealFaults, ADirectoryInTheWayOfADestination) {
    set_description set;
    set.directories = {"SUB"};
    set.entries = {{0, "A", literal_stream("a")}, {1, "X", literal_stream("x")}};
    int count = write_set(d.work, "G", set);
    auto before = big_files_in(d.work, "G");
    ASSERT_EQ(make_directory(at("SUB"), 0700), 0);
    ASSERT_EQ(make_directory(at("SUB/X"), 0700), 0);
    run_result r = run({"G", std::to_string(count)});
    EXPECT_EQ(r.out, "Uncompressing A\nCould not open destination file -> SUB\\X\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(big_files_in(d.work, "G"), before);
    EXPECT_EQ(outside_damage(d), "");
}

TEST_F(RealFaults, AReadOnlyDirectoryRefusesDirectoriesAndFiles) {
    // Not root: the directory's mode refuses. Root passes over modes, so a
    // read-only tmpfs does it instead.
    SKIP_ON_WINDOWS("needs directory modes (a read-only attribute does not keep files out of a directory)");
    std::string ro = at("RO");
    if (running_as_root()) {
        if (!mount_tmpfs(ro, "size=64k,mode=0755")) GTEST_SKIP() << "as root this needs a read-only tmpfs";
        remount_read_only(ro);
    } else {
        ASSERT_EQ(make_directory(ro, 0555), 0);
    }
    struct Case {
        std::vector<std::string> dirs;
        std::string out;
    } cases[] = {
        {{"RO\\NEW\\DEEP"}, "ERROR - Could not create sub-directory -> RO\\NEW\n"},
        {{"RO"}, "Could not open destination file -> RO\\X\n"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.out);
        set_description set;
        set.directories = c.dirs;
        set.entries = {{1, "X", literal_stream("x")}};
        int count = write_set(d.work, "G", set);
        auto before = big_files_in(d.work, "G");
        run_result r = run({"G", std::to_string(count)});
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(big_files_in(d.work, "G"), before);
        EXPECT_EQ(list_tree(ro), std::vector<std::string>{});
        EXPECT_EQ(outside_damage(d), "");
    }
}

}  // namespace
