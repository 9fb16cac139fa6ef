// list, test and extract from a current directory deeper than a path may
// be long (PATH_MAX): the set's big files are reached from their held
// directory and the destinations from the current one, never by a path
// built whole, as torvask and pack reach theirs.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "bigfile_fixture.h"

namespace {

// Removes the entry `name` in the directory `at` and all below it, each
// level reached from the one above it.
void remove_below(int at, const char *name) {
    int fd = openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        DIR *d = fdopendir(fd);
        ASSERT_NE(d, nullptr);
        std::vector<std::string> names;
        while (dirent *e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        for (const std::string &n : names) remove_below(dirfd(d), n.c_str());
        closedir(d);
        EXPECT_EQ(unlinkat(at, name, AT_REMOVEDIR), 0) << name;
    } else {
        EXPECT_EQ(unlinkat(at, name, 0), 0) << name;
    }
}

class DeepDirectory : public BigfileTest {
protected:
    void TearDown() override {
        // Back where the test began, and the deep levels gone first: a
        // removal by whole paths could not reach them.
        if (back >= 0) {
            EXPECT_EQ(fchdir(back), 0);
            close(back);
        }
        if (!top.empty()) remove_below(AT_FDCWD, top.c_str());
        BigfileTest::TearDown();
    }

    // Makes levels below `dir` until the current directory's path is longer
    // than PATH_MAX, entering each as it is made, and stays in the last.
    void go_deep(const std::string &dir) {
        back = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(back, 0);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        const std::string level(200, 'd');
        top = dir + "/" + level;
        size_t length = dir.size();
        while (length <= PATH_MAX + level.size()) {
            ASSERT_EQ(mkdir(level.c_str(), 0755), 0);
            ASSERT_EQ(chdir(level.c_str()), 0);
            length += level.size() + 1;
        }
        char cwd[PATH_MAX];
        ASSERT_EQ(getcwd(cwd, sizeof cwd), nullptr) << "not deep enough";
    }

    int back = -1;
    std::string top;
};

TEST_F(DeepDirectory, ListTestAndExtractWorkBelowPathMax) {
    // Three big files and a listed directory, packed and read from a
    // short path first: what the deep runs must give.
    make_tree(fresh("tree"), {{"A.TXT", prose(3000)}, {"SUB/B.BIN", noise(5000, 3)}, {"SUB/C.TXT", "c"}});
    ASSERT_EQ(bigfile({"-q", "pack", "S", "../tree", "--volume-size", "2000"}).status, 0);
    const std::vector<std::string> big_files = read_big_files(work, "S");
    ASSERT_GE(big_files.size(), 3u);
    const std::string expected = fresh("expected");
    const std::vector<std::vector<std::string>> commands = {
        {"list", "S"}, {"list", "S", "--json"}, {"test", "S", "-j", "1"}, {"test", "S", "-j", "3"},
        {"extract", "S", "-p"}, {"list", "IN/S"}, {"test", "IN/S"},
        // A NAME from the root: the levels up to it are counted by climbing.
        {"list", work + "/IN/S"}, {"test", work + "/IN/S", "-j", "2"}};
    std::vector<run_result> shallow;
    make_directory(at("IN"), 0755);
    for (size_t i = 0; i < big_files.size(); ++i) write_file(at("IN/S.00" + std::to_string(i)), big_files[i]);
    for (const auto &c : commands) shallow.push_back(bigfile(c));
    const run_result extracted = bigfile({"extract", "S", "-C", expected});
    ASSERT_EQ(extracted.status, 0);

    go_deep(root);
    mkdir("IN", 0755);
    for (size_t i = 0; i < big_files.size(); ++i) {
        write_file("S.00" + std::to_string(i), big_files[i]);
        write_file("IN/S.00" + std::to_string(i), big_files[i]);
    }
    for (size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(commands[i][0] + " " + commands[i][1] + " " + (commands[i].size() > 2 ? commands[i][2] : ""));
        run_result r = run_binary(bigfile_binary(), ".", commands[i], {{"TMP", tmp}});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, shallow[i].out);
        EXPECT_EQ(r.err, shallow[i].err);
    }
    // Into the current directory and into -C DIR below it, by one job and
    // by several.
    for (const std::vector<std::string> &c : {std::vector<std::string>{"extract", "S", "-j", "1"},
                                              {"extract", "S", "-j", "4", "-C", "OUT"},
                                              {"extract", "IN/S", "-C", "OUT2/DEEPER"},
                                              {"extract", work + "/IN/S", "-C", root + "/from-root"}}) {
        SCOPED_TRACE(c.back());
        run_result r = run_binary(bigfile_binary(), ".", c, {{"TMP", tmp}});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, extracted.out);
        EXPECT_EQ(r.err, extracted.err);
    }
    for (const std::string &out : {std::string("."), std::string("OUT"), std::string("OUT2/DEEPER"), root + "/from-root"})
        for (const char *file : {"A.TXT", "SUB/B.BIN", "SUB/C.TXT"})
            EXPECT_EQ(read_file(out + "/" + file), read_file(expected + "/" + file)) << out << " " << file;
}

}  // namespace
