// Host paths on the command line (NAME, -C DIR, pack's DIR) are taken apart
// in one place (host/host_paths.h): on Windows "\\" separates their levels
// as "/" does and a leading drive is never a level, so every form of a path
// reaches what its "/" form reaches.
#include <algorithm>

#include "bigfile_fixture.h"
#include "host/host_paths.h"

namespace {

TEST(HostPaths, SplitJoinedAndTrimmedAsTheHostReadsThem) {
    struct {
        const char *path;
        const char *directory, *last, *parent;  // on Windows; "" where POSIX takes the path for one level
        bool same_on_posix;                     // POSIX reads it as Windows does
    } cases[] = {
        {"a/b/c", "a/b/", "c", "a/b", true},
        {"a/b/c/", "a/b/c/", "", "a/b", true},
        {"a//b", "a//", "b", "a", true},
        {"/a", "/", "a", "/", true},
        {"a", "", "a", "", true},
        {"/", "/", "", "", true},
        {"", "", "", "", true},
        {"a\\b\\c", "a\\b\\", "c", "a\\b", false},
        {"a/b\\c", "a/b\\", "c", "a/b", false},
        {"C:\\out\\GAME", "C:\\out\\", "GAME", "C:\\out", false},
        {"C:\\GAME", "C:\\", "GAME", "C:\\", false},
        {"C:GAME", "C:", "GAME", "C:", false},
        {"C:", "C:", "", "", false},
        {"C:\\", "C:\\", "", "", false},
        // A share is a root as a drive is, and nothing holds it.
        {"\\\\srv\\share\\GAME", "\\\\srv\\share\\", "GAME", "\\\\srv\\share\\", false},
        {"\\\\srv\\share\\out\\GAME", "\\\\srv\\share\\out\\", "GAME", "\\\\srv\\share\\out", false},
        {"//srv/share/GAME", "//srv/share/", "GAME", "//srv/share/", false},
        {"\\\\srv\\share", "\\\\srv\\share", "", "", false},
        {"\\\\srv\\share\\", "\\\\srv\\share\\", "", "", false},
        {"\\\\srv", "\\\\srv", "", "", false},
        {"\\\\?\\C:\\out\\GAME", "\\\\?\\C:\\out\\", "GAME", "\\\\?\\C:\\out", false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.path);
        host_path_parts parts = host_split_path(c.path);
        if (on_windows || c.same_on_posix) {
            EXPECT_EQ(parts.directory, c.directory);
            EXPECT_EQ(parts.last, c.last);
            EXPECT_EQ(host_parent_path(c.path), c.parent);
        } else {
            // A "\\" or a ":" is a byte of a name there: "C:/GAME" is a path of two levels.
            std::string path = c.path;
            size_t slash = path.find_last_of('/');
            EXPECT_EQ(parts.directory, slash == std::string::npos ? "" : path.substr(0, slash + 1));
            EXPECT_EQ(parts.last, path.substr(parts.directory.size()));
        }
    }
    struct {
        const char *dir, *name, *windows, *posix;
    } joins[] = {
        {"a", "b", "a/b", "a/b"},          {"a/", "b", "a/b", "a/b"},
        {"", "b", "b", "b"},               {"/", "b", "/b", "/b"},
        {"C:", "b", "C:b", "C:/b"},        {"C:\\out", "b", "C:\\out\\b", "C:\\out/b"},
        {"x/y\\z", "b", "x/y\\z\\b", "x/y\\z/b"},
        {"C:\\out\\", "b", "C:\\out\\b", "C:\\out\\/b"},
        // A share has no current directory, as a drive has.
        {"\\\\srv\\share", "b", "\\\\srv\\share\\b", "\\\\srv\\share/b"},
        {"//srv/share", "b", "//srv/share/b", "//srv/share/b"},
        {"\\\\srv", "share", "\\\\srv\\share", "\\\\srv/share"},
    };
    for (auto &j : joins) EXPECT_EQ(host_join_path(j.dir, j.name), on_windows ? j.windows : j.posix) << j.dir;
    struct {
        const char *path, *windows, *posix;
    } trims[] = {
        {"tree//", "tree", "tree"}, {"/", "/", "/"},       {"//", "/", "/"},
        {"tree\\", "tree", "tree\\"}, {"C:\\", "C:\\", "C:\\"}, {"C:\\a\\", "C:\\a", "C:\\a\\"},
        {"\\\\srv\\share\\", "\\\\srv\\share\\", "\\\\srv\\share\\"},
        {"//srv/share//", "//srv/share/", "//srv/share"},
        {"\\\\srv\\share\\a\\", "\\\\srv\\share\\a", "\\\\srv\\share\\a\\"},
    };
    for (auto &t : trims) EXPECT_EQ(host_trim_separators(t.path), on_windows ? t.windows : t.posix) << t.path;
}

class Separators : public BigfileTest {
protected:
    // The path with "\\" for each "/".
    static std::string backslashed(std::string path) {
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }
    // What a list shows, separators aside.
    static std::string slashed(std::string text) {
        std::replace(text.begin(), text.end(), '\\', '/');
        return text;
    }
};

TEST_F(Separators, BackslashesAndDrivesOnWindowsReachWhatTheSlashFormReaches) {
    if (!on_windows) GTEST_SKIP() << "on POSIX a \"\\\" or a drive is a byte of a name";
    std::string tree = fresh("tree");
    make_tree(tree, {{"B.TXT", prose(300)}, {"SUB/A.TXT", noise(2000, 3)}}, {"EMPTY"});
    std::string slash_out = fresh("out1"), back_out = fresh("out2");

    // pack: an absolute NAME and DIR with "\\" between levels, as one with "/".
    run_result by_slash = bigfile({"pack", slash_out + "/GAME", tree});
    run_result by_back = bigfile({"pack", backslashed(back_out + "/GAME"), backslashed(tree)});
    EXPECT_EQ(by_slash.status, 0) << by_slash.err;
    EXPECT_EQ(by_back.status, 0) << by_back.err;
    EXPECT_EQ(by_back.err, by_slash.err);
    ASSERT_FALSE(read_big_files(slash_out, "GAME").empty());
    EXPECT_EQ(read_big_files(back_out, "GAME"), read_big_files(slash_out, "GAME"));
    EXPECT_EQ(list_tree(back_out), list_tree(slash_out));

    // list: "C:\\...\\GAME", and "C:GAME" in that drive's current directory.
    std::string drive = root.substr(0, 2);
    ASSERT_EQ(drive[1], ':') << root;
    run_result listed = bigfile({"list", slash_out + "/GAME"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    for (const std::string &name : {backslashed(slash_out + "/GAME"), backslashed(slash_out) + "\\\\GAME"}) {
        SCOPED_TRACE(name);
        run_result r = bigfile({"list", name});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(slashed(r.out), slashed(listed.out));
    }
    run_result here = run_binary(bigfile_binary(), slash_out, {"list", "GAME"}, {{"TMP", tmp}});
    run_result on_drive = run_binary(bigfile_binary(), slash_out, {"list", drive + "GAME"}, {{"TMP", tmp}});
    EXPECT_EQ(here.status, 0) << here.err;
    EXPECT_EQ(on_drive.status, 0) << on_drive.err;
    EXPECT_EQ(on_drive.out, here.out);
    run_result tested = run_binary(bigfile_binary(), slash_out, {"test", drive + "GAME"}, {{"TMP", tmp}});
    EXPECT_EQ(tested.status, 0) << tested.err;

    // extract -C with two missing levels, relative and absolute.
    struct {
        std::string directory, made;  // -C from the work directory; where the tree lands below root
    } cases[] = {
        {"..\\x1\\a\\b", "x1/a/b"},
        {backslashed(root + "/x2/a/b"), "x2/a/b"},
        {"../x3/a/b", "x3/a/b"},
    };
    write_big_files(work, "GAME", read_big_files(slash_out, "GAME"));
    for (auto &c : cases) {
        SCOPED_TRACE(c.directory);
        run_result r = bigfile({"extract", "GAME", "-C", c.directory});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        expect_same_tree(tree, root + "/" + c.made);
    }
}

}  // namespace
