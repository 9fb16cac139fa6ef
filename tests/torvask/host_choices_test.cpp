// How the set's DOS names land on this host: case, separators, roots and
// drives, and where the temporary working file goes.
#include <unistd.h>

#include <regex>

#include "set_fixture.h"

namespace {

TEST_F(SetTest, NamesMatchWithoutRegardToCaseAndNewNamesKeepTheirSpelling) {
    // The set on disk in lower case, an existing directory and file in
    // another case than the set stores them.
    set_description set;
    // Entry indices count directories from 1, so both entries go into Data.
    set.directories = {"Data"};
    set.entries = {{1, "README.TXT", literal_stream("new text")}, {1, "New.Bin", literal_stream("n")}};
    write_set(work, "game", set);
    make_directory(at("DATA"), 0755);
    write_file(at("DATA/readme.txt"), "old");
    run_result r = torvask({"GAME", "1"});
    // The messages keep the stored spelling, while the files land in the existing DATA and the old
    // readme.txt.
    EXPECT_EQ(r.out, "Uncompressing Data\\README.TXT\nUncompressing Data\\New.Bin\nAll done!\n\n");
    EXPECT_EQ(r.status, 0);
    // No game.000 is listed: a run that succeeds removes its set.
    EXPECT_EQ(list_tree(work), (std::vector<std::string>{"DATA/", "DATA/New.Bin", "DATA/readme.txt"}));
    EXPECT_EQ(read_file(at("DATA/readme.txt")), "new text");
}

TEST_F(SetTest, AnExactSpellingWinsOverOtherCases) {
    SKIP_ON_WINDOWS("names that differ only in case cannot both exist");
    set_description set;
    set.entries = {{0, "a.txt", literal_stream("x")}};
    write_set(work, "G", set);
    // Both spellings stand on disk, so only the one that matches the entry exactly may be
    // overwritten.
    write_file(at("A.TXT"), "upper");
    write_file(at("a.txt"), "lower");
    ASSERT_EQ(torvask({"G", "1"}).status, 0);
    EXPECT_EQ(read_file(at("A.TXT")), "upper");
    EXPECT_EQ(read_file(at("a.txt")), "x");
}

TEST_F(SetTest, SlashesRootsAndDrivesAllLandInTheCurrentDirectory) {
    set_description set;
    set.directories = {"\\ROOTED", "C:\\DRIVE", "A/B\\C", "/SLASH/"};
    set.entries = {{1, "1", literal_stream("1")}, {2, "2", literal_stream("2")},
                   {3, "3", literal_stream("3")}, {4, "4", literal_stream("4")},
                   {0, "\\TOP", literal_stream("5")}, {0, "D:X", literal_stream("6")}};
    write_set(work, "G", set);
    run_result r = torvask({"G", "1"});
    // The shown paths are the stored ones joined to the name; /SLASH/ already ends in a separator
    // and gets no backslash.
    EXPECT_EQ(r.out, "Uncompressing \\ROOTED\\1\nUncompressing C:\\DRIVE\\2\nUncompressing A/B\\C\\3\n"
                     "Uncompressing /SLASH/4\nUncompressing \\TOP\nUncompressing D:X\nAll done!\n\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(at("ROOTED/1")), "1");
    EXPECT_EQ(read_file(at("DRIVE/2")), "2");
    EXPECT_EQ(read_file(at("A/B/C/3")), "3");
    EXPECT_EQ(read_file(at("SLASH/4")), "4");
    EXPECT_EQ(read_file(at("TOP")), "5");
    // Only the drive is dropped from D:X, which leaves X.
    EXPECT_EQ(read_file(at("X")), "6");
    EXPECT_FALSE(path_exists(root + "/ROOTED"));
}

TEST_F(SetTest, TheTemporaryDirectoryComesFromTmpThenTmpdirThenSlashTmp) {
    write_big_files(work, "E", {std::string("\0\0", 2)});
    std::string other = root + "/other";
    make_directory(other, 0700);
    // Runs a set without entries and returns the temporary file's path, taken from the message
    // that it could not be deleted. Output of another form fails the check and gives an empty
    // string.
    auto deleted_name = [&](std::map<std::string, std::string> env) {
        // Each run needs a fresh set, since a successful one removes it.
        write_big_files(work, "E", {std::string("\0\0", 2)});
        run_result r = torvask({"E", "1"}, env);
        std::smatch m;
        std::string out = r.out;
        EXPECT_TRUE(std::regex_match(out, m, std::regex("Could not delete temporary working file: (.*)\nAll done!\n\n")))
            << out;
        return m.size() > 1 ? m[1].str() : std::string();
    };
    // On Windows TEMP comes second, and the system's directory last.
    const std::string second = on_windows ? "TEMP" : "TMPDIR";
    const std::string sep(1, tool_separator);
    EXPECT_EQ(deleted_name({{"TMP", tmp}}), tmp + sep + "_-_2");
    // A TMP that already ends in a slash gets no second separator.
    EXPECT_EQ(deleted_name({{"TMP", tmp + "/"}}), tmp + "/_-_2");
    // A TMP directory that does not exist is passed over for the second variable.
    EXPECT_EQ(deleted_name({{"TMP", root + "/missing"}, {second, other}}), other + sep + "_-_2");
    EXPECT_EQ(deleted_name({{"TMP", "\x01"}, {second, other}}), other + sep + "_-_2");
    std::string in_tmp = deleted_name({{"TMP", "\x01"}, {second, "\x01"}});
    if (!on_windows) {
        // Only the start is compared, because the number depends on the files already in /tmp.
        EXPECT_EQ(in_tmp.rfind("/tmp/_-_", 0), 0u) << in_tmp;
    }

    // A taken number is passed over: a file, or (on POSIX) a symlink even if
    // it dangles.
    write_file(tmp + "/_-_2", "");
    if (on_windows) {
        write_file(tmp + "/_-_3", "");
    } else {
        // A test that followed the link would find no target and take _-_3 as free.
        ASSERT_EQ(make_symlink("/nonexistent/target", (tmp + "/_-_3")), 0);
    }
    // 2 and 3 are taken, so 4 is next.
    EXPECT_EQ(deleted_name({{"TMP", tmp}}), tmp + sep + "_-_4");
}

}  // namespace
