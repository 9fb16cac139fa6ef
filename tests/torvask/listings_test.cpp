// The host layer remembers the directories it has listed to match names
// without regard to case. A deletion or a rename changes one or two names
// of one listing; the others must stay remembered, or a set of many files
// with failures among them is listed again at every failure.
#include <sys/stat.h>
#include <unistd.h>

#include "host/dos_tree.h"
#include "host/host.h"
#include "host/host_tree.h"
#include "set_fixture.h"

namespace {

class Listings : public SetTest {
protected:
    std::string home;
    dos_tree tree;  // the test's own, as a run's
    void SetUp() override {
        SKIP_ON_WINDOWS("the listings are the POSIX layer's: a Windows file system matches names in any case itself");
        SetTest::SetUp();
        home = host_current_directory();
        ASSERT_EQ(host_change_directory(&tree, work.c_str()), 0);
        ASSERT_EQ(make_directory("D", 0755), 0);
        ASSERT_EQ(make_directory("E", 0755), 0);
    }
    void TearDown() override {
        host_change_directory(&tree, home.c_str());
        SetTest::TearDown();
    }
    // A name made behind the host layer's back shows only where D is listed
    // anew.
    bool d_listed_again() {
        write_file("D/Behind", "");
        bool again = host_map_dos_path(&tree, "D\\BEHIND") == "./D/Behind";
        unlink("D/Behind");
        return again;
    }
};

TEST_F(Listings, ADeletionForgetsOnlyItsOwnName) {
    for (const char *name : {"D/ABC", "D/Abc", "D/other", "E/gone"}) write_file(name, "");
    ASSERT_EQ(host_map_dos_path(&tree, "d\\abc"), "./D/ABC");  // lists the work directory and D
    ASSERT_EQ(host_map_dos_path(&tree, "e\\GONE"), "./E/gone");

    ASSERT_EQ(host_delete(&tree, "./E/gone"), 0);
    EXPECT_FALSE(d_listed_again()) << "a deletion in E made D be listed again";
    EXPECT_EQ(host_map_dos_path(&tree, "E\\GONE"), "./E/GONE");

    // Of two spellings, the other is still known once the first is deleted.
    ASSERT_EQ(host_delete(&tree, "./D/ABC"), 0);
    EXPECT_EQ(host_map_dos_path(&tree, "D\\abc"), "./D/Abc");
    EXPECT_FALSE(d_listed_again());
}

TEST_F(Listings, ARenameForgetsTheOldNameAndLearnsTheNew) {
    write_file("D/First", "");
    ASSERT_EQ(host_map_dos_path(&tree, "D\\FIRST"), "./D/First");
    ASSERT_EQ(host_map_dos_path(&tree, "E\\X"), "./E/X");
    ASSERT_EQ(host_rename(&tree, "./D/First", "./E/Moved"), 0);
    EXPECT_FALSE(d_listed_again());
    EXPECT_EQ(host_map_dos_path(&tree, "D\\FIRST"), "./D/FIRST");
    EXPECT_EQ(host_map_dos_path(&tree, "E\\MOVED"), "./E/Moved");
}

TEST_F(Listings, AChangeOfDirectoryForgetsThemAll) {
    ASSERT_EQ(host_map_dos_path(&tree, "D\\X"), "./D/X");
    ASSERT_EQ(host_change_directory(&tree, "."), 0);
    EXPECT_TRUE(d_listed_again());
}

// What a tree remembers is its own: a run that starts after another lists
// the directories anew, and the earlier run's listings stay as they were.
TEST_F(Listings, EachTreeRemembersItsOwnListings) {
    ASSERT_EQ(host_map_dos_path(&tree, "D\\X"), "./D/X");
    write_file("D/x", "");  // made behind the first tree's back
    dos_tree next;
    EXPECT_EQ(host_map_dos_path(&next, "D\\X"), "./D/x");
    EXPECT_EQ(host_map_dos_path(&tree, "D\\X"), "./D/X");
}

// A level once found is remembered; one the tool itself moves away is
// matched anew.
TEST_F(Listings, ALevelTheToolRenamesIsMatchedAnew) {
    ASSERT_EQ(host_map_dos_path(&tree, "d\\X"), "./D/X");
    ASSERT_EQ(host_rename(&tree, "./D", "./Old"), 0);
    ASSERT_EQ(make_directory("d", 0755), 0);
    EXPECT_EQ(host_map_dos_path(&tree, "d\\X"), "./d/X");
}

// The directory a destination was written in is held open: a symlink put in
// its place afterwards is not followed by the next destination there.
TEST_F(Listings, ADirectoryWrittenInIsNeverReachedThroughASymlinkLater) {
    SKIP_ON_WINDOWS("needs symbolic links");
    std::string victim = root + "/victim";
    ASSERT_EQ(make_directory(victim, 0755), 0);
    host_file *f = host_open_dos(&tree, "D\\A", "wb");
    ASSERT_NE(f, nullptr);
    host_close(f);
    ASSERT_EQ(rename("D", "Moved"), 0);
    ASSERT_EQ(make_symlink(victim, "D"), 0);
    if (host_file *g = host_open_dos(&tree, "D\\B", "wb")) host_close(g);
    EXPECT_NE(access((victim + "/B").c_str(), F_OK), 0);
    EXPECT_NE(access((victim + "/A").c_str(), F_OK), 0);
}

}  // namespace
