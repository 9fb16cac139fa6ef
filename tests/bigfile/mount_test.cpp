// mount: the set as a read-only folder, mounted for real through FUSE by
// the real binary. The listing is list's, the bytes are extract's, a bad
// entry reads as EIO with its reason on standard error, many readers read
// at once through a cache smaller than the set, and an unmount ends the
// process with status 0. Each test unmounts in its teardown, so that a
// failing one leaves no mount behind. Skipped, saying why, where this
// bigfile has no mount or the machine no FUSE.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "bigfile_fixture.h"

namespace {

// Why no mount can be tested here; "" when one can.
std::string mount_unavailable() {
#ifndef TORVASK_MOUNT
    return "this bigfile is built without mount (no libfuse3 found, or a static build)";
#else
    int fd = open("/dev/fuse", O_RDWR);
    if (fd < 0) return std::string("cannot open /dev/fuse: ") + strerror(errno);
    close(fd);
    if (system("fusermount3 -V >/dev/null 2>&1") != 0) return "no fusermount3 to unmount with";
    return "";
#endif
}

bool is_mount_point(const std::string &dir) {
    std::ifstream table("/proc/self/mountinfo");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        fields >> id >> parent >> device >> root >> point;
        if (point == dir) return true;
    }
    return false;
}

// Whether the process has ended (a zombie not yet collected).
bool has_ended(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    size_t paren = line.rfind(')');
    return paren == std::string::npos || paren + 2 >= line.size() || line[paren + 2] == 'Z';
}

// A file's bytes read with pread in pieces of `piece` from `from` on, as
// many calls as it takes; with O_DIRECT, so that each read reaches the
// mount rather than the kernel's page cache. *error is the errno of a
// failed read (0 when none failed).
std::string read_direct(const std::string &path, size_t from, size_t piece, int *error) {
    *error = 0;
    int fd = open(path.c_str(), O_RDONLY | O_DIRECT);
    if (fd < 0) fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        *error = errno;
        return "";
    }
    void *buffer = nullptr;
    if (posix_memalign(&buffer, 4096, piece) != 0) abort();
    std::string out;
    for (off_t at = (off_t)from;; at += (off_t)piece) {
        ssize_t n = pread(fd, buffer, piece, at);
        if (n < 0) {
            *error = errno;
            break;
        }
        out.append(static_cast<char *>(buffer), (size_t)n);
        if ((size_t)n < piece) break;
    }
    free(buffer);
    close(fd);
    return out;
}

class Mount : public BigfileTest {
protected:
    std::string point;  // the mount point
    launched served;
    bool serving = false;

    void SetUp() override {
        BigfileTest::SetUp();
        std::string why = mount_unavailable();
        if (!why.empty()) GTEST_SKIP() << why;
        point = fresh("mnt");
    }
    void TearDown() override {
        // A server left by a failure is unmounted, or else told to stop,
        // which unmounts too; one that does neither is killed at the limit.
        if (serving) {
            if (!is_mount_point(point) || unmount() != 0) kill(served.pid, SIGTERM);
            collect_run(&served, std::chrono::seconds(30));
        }
        // A mount left by a failure would keep the scratch tree.
        if (!point.empty() && is_mount_point(point)) unmount(true);
        BigfileTest::TearDown();
    }

    int unmount(bool lazy = false) {
        std::string command = std::string("fusermount3 -u ") + (lazy ? "-z " : "") + "'" + point + "' 2>&1";
        return system(command.c_str());
    }

    // Mounts set NAME of work on the mount point in the foreground, with
    // more arguments; false when the mount did not appear (the run is
    // collected then, into *ended).
    bool mount(const std::string &name, const std::vector<std::string> &more = {}, run_result *ended = nullptr,
               std::map<std::string, std::string> env = {}) {
        std::vector<std::string> args = {"mount", name, point, "-f"};
        args.insert(args.end(), more.begin(), more.end());
        env["TMP"] = tmp;
        served = launch_binary(bigfile_binary(), work, args, env);
        serving = true;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!is_mount_point(point)) {
            if (has_ended(served.pid) || std::chrono::steady_clock::now() > deadline) {
                run_result r = collect_run(&served, std::chrono::seconds(30));
                serving = false;
                if (ended) *ended = r;
                ADD_FAILURE() << "no mount appeared; status " << r.status << ", stderr:\n" << r.err;
                return false;
            }
            usleep(10000);
        }
        return true;
    }

    // Unmounts and collects the serving run.
    run_result finish() {
        EXPECT_EQ(unmount(), 0);
        serving = false;
        return collect_run(&served, std::chrono::seconds(30));
    }

    // A tree of a few levels, an empty file and directory, and files that
    // run over big files, packed into set NAME of work.
    std::string pack_tree(const std::string &name, const std::string &volume = "32k") {
        std::string src = fresh("src");
        make_tree(src,
                  {{"README.TXT", prose(3000)},
                   {"DOCS/A.TXT", prose(500)},
                   {"DOCS/EMPTY.TXT", ""},
                   {"SRC/TOOL/MAIN.C", noise(70000, 1)},
                   {"SRC/BIG.DAT", prose(300000)},
                   {"SRC/NOISE.BIN", noise(150000, 2)}},
                  {"EMPTYDIR"});
        run_result r = bigfile({"pack", name, src, "--volume-size", volume, "-q"});
        EXPECT_EQ(r.status, 0) << r.err;
        return src;
    }
};

// What `list -1` prints, as the mount's paths: "\" between levels.
std::vector<std::string> mounted_paths(const std::string &dir) {
    std::vector<std::string> files;
    for (std::string p : list_tree(dir)) {
        if (p.back() == '/') continue;
        std::replace(p.begin(), p.end(), '/', '\\');
        files.push_back(p);
    }
    return files;
}

TEST_F(Mount, TheListingIsListsAndTheBytesAreExtracts) {
    pack_tree("S");
    std::string extracted = fresh("out");
    ASSERT_EQ(bigfile({"extract", "S", "-C", extracted, "-q"}).status, 0);
    run_result listed = bigfile({"list", "S", "-1"});
    ASSERT_EQ(listed.status, 0);
    std::vector<std::string> names;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) names.push_back(line);
    std::sort(names.begin(), names.end());

    ASSERT_TRUE(mount("S"));
    EXPECT_EQ(mounted_paths(point), names);
    // The directories too, the empty one among them, and every byte.
    expect_same_tree(extracted, point);
    for (const std::string &p : list_tree(extracted)) {
        struct stat got, want;
        ASSERT_EQ(stat((point + "/" + p).c_str(), &got), 0) << p;
        ASSERT_EQ(stat((extracted + "/" + p).c_str(), &want), 0) << p;
        EXPECT_EQ(S_ISDIR(got.st_mode), S_ISDIR(want.st_mode)) << p;
        if (!S_ISDIR(want.st_mode)) {
            EXPECT_EQ(got.st_size, want.st_size) << p;
        }
        EXPECT_EQ(got.st_mode & 0222, 0u) << p;
    }
    run_result r = finish();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(is_mount_point(point));
}

// What df and a file manager are told: the files' decoded size, all of it
// used, in the blocks that du sums; a node for each file and directory, the
// root among them, none free; the longest name the tree takes; read-only.
TEST_F(Mount, StatfsTellsWhatTheSetHolds) {
    std::string src = pack_tree("S");
    unsigned long long bytes = 0;  // each file's size up to a whole 512
    size_t nodes = 1;
    for (const std::string &p : list_tree(src)) {
        ++nodes;
        if (p.back() != '/') bytes += (read_file(src + "/" + p).size() + 511) / 512 * 512;
    }
    ASSERT_TRUE(mount("S"));
    struct statvfs fs;
    ASSERT_EQ(statvfs(point.c_str(), &fs), 0) << strerror(errno);
    EXPECT_EQ((unsigned long long)fs.f_blocks * fs.f_frsize, bytes);
    unsigned long long summed = 0;  // what du says
    for (const std::string &p : list_tree(point)) {
        struct stat st;
        ASSERT_EQ(stat((point + "/" + p).c_str(), &st), 0) << p;
        summed += (unsigned long long)st.st_blocks * 512;
    }
    EXPECT_EQ(summed, bytes);
    EXPECT_EQ(fs.f_bfree, 0u);
    EXPECT_EQ(fs.f_bavail, 0u);
    EXPECT_EQ(fs.f_files, nodes);
    EXPECT_EQ(fs.f_ffree, 0u);
    EXPECT_EQ(fs.f_favail, 0u);
    EXPECT_EQ(fs.f_namemax, 255u);
    EXPECT_NE(fs.f_flag & ST_RDONLY, 0u);
    EXPECT_EQ(finish().status, 0);
}

// The directory above a path of list_tree ("" for the root's own).
std::string parent_of(const std::string &path) {
    size_t slash = path.rfind('/', path.size() - 2);
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// Every attribute shown is true: a file's size, blocks and time as list
// gives them, a directory's links one for each directory below it and two
// more; and each node's inode number its own, the same in readdir as in
// stat, and the same again on the next mount however the paths are
// looked up.
TEST_F(Mount, AttributesAreListsAndInodeNumbersStay) {
    std::string src = pack_tree("S");
    run_result listed = bigfile({"list", "S", "-q"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    ASSERT_TRUE(mount("S"));
    std::istringstream rows(listed.out);
    int files = 0;
    for (std::string row; std::getline(rows, row); ++files) {
        std::istringstream fields(row);
        std::string path, compressed, ratio, coding, dict, starts;
        long long decoded = -1;
        fields >> path >> compressed >> decoded >> ratio >> coding >> dict >> starts;
        std::replace(path.begin(), path.end(), '\\', '/');
        struct stat got, big;
        ASSERT_EQ(stat((point + "/" + path).c_str(), &got), 0) << path;
        ASSERT_EQ(stat((work + "/" + starts).c_str(), &big), 0) << row;
        EXPECT_EQ(got.st_mode, (mode_t)(S_IFREG | 0444)) << path;
        EXPECT_EQ(got.st_nlink, 1u) << path;
        EXPECT_EQ(got.st_size, decoded) << path;
        EXPECT_EQ(got.st_blocks, (decoded + 511) / 512) << path;
        EXPECT_EQ(got.st_mtim.tv_sec, big.st_mtim.tv_sec) << path;
        EXPECT_EQ(got.st_mtim.tv_nsec, big.st_mtim.tv_nsec) << path;
        EXPECT_EQ(got.st_uid, getuid()) << path;
        EXPECT_EQ(got.st_gid, getgid()) << path;
    }
    EXPECT_EQ(files, 6);
    std::vector<std::string> source = list_tree(src);
    source.insert(source.begin(), "");
    struct stat first_big;
    ASSERT_EQ(stat((work + "/S.000").c_str(), &first_big), 0);
    for (const std::string &dir : source) {
        if (!dir.empty() && dir.back() != '/') continue;
        nlink_t links = 2;
        for (const std::string &p : source)
            if (!p.empty() && p.back() == '/' && parent_of(p) == dir) ++links;
        struct stat got;
        ASSERT_EQ(stat((point + "/" + dir).c_str(), &got), 0) << dir;
        EXPECT_EQ(got.st_mode, (mode_t)(S_IFDIR | 0555)) << dir;
        EXPECT_EQ(got.st_nlink, links) << dir;
        EXPECT_EQ(got.st_mtim.tv_sec, first_big.st_mtim.tv_sec) << dir;
        EXPECT_EQ(got.st_mtim.tv_nsec, first_big.st_mtim.tv_nsec) << dir;
    }

    auto inodes = [&](bool backwards) {
        std::vector<std::string> paths = list_tree(point);
        paths.insert(paths.begin(), "");
        if (backwards) std::reverse(paths.begin(), paths.end());
        std::map<std::string, ino_t> numbers;
        for (const std::string &p : paths) {
            struct stat st;
            EXPECT_EQ(stat((point + "/" + p).c_str(), &st), 0) << p;
            numbers[p] = st.st_ino;
        }
        return numbers;
    };
    std::map<std::string, ino_t> first = inodes(false);
    std::set<ino_t> distinct;
    for (const auto &p : first) distinct.insert(p.second);
    EXPECT_EQ(distinct.size(), first.size());
    for (const auto &p : first) {
        if (!p.first.empty() && p.first.back() != '/') continue;
        DIR *d = opendir((point + "/" + p.first).c_str());
        ASSERT_NE(d, nullptr) << p.first;
        std::set<std::string> seen;
        while (dirent *e = readdir(d)) {
            std::string name = e->d_name;
            seen.insert(name);
            if (name == ".." && p.first.empty()) continue;  // above the mount
            std::string path = name == "."    ? p.first
                               : name == ".." ? parent_of(p.first)
                                              : p.first + name + (e->d_type == DT_DIR ? "/" : "");
            ASSERT_EQ(first.count(path), 1u) << p.first << " holds " << name;
            EXPECT_EQ(e->d_ino, first[path]) << path;
            EXPECT_EQ(e->d_type, path.empty() || path.back() == '/' ? DT_DIR : DT_REG) << path;
        }
        closedir(d);
        EXPECT_TRUE(seen.count(".") && seen.count("..")) << p.first;
    }
    EXPECT_EQ(finish().status, 0);
    ASSERT_TRUE(mount("S"));
    EXPECT_EQ(inodes(true), first);
    EXPECT_EQ(finish().status, 0);
}

TEST_F(Mount, EachFileHasTheTimeOfTheBigFileItsDataStartsIn) {
    set_description set;
    set.directories = {"D"};
    set.entries = {{0, "FIRST", literal_stream("in the first")},
                   {1, "SECOND", literal_stream("in the second")},
                   {0, "THIRD", literal_stream("fields in the second, data in the third")}};
    std::string s = set_stream(set);
    set.cuts = {s.find("SECOND") - 1,      // its fields and data in X.001
                s.find("THIRD") + 6 + 4};  // its fields in X.001, its data in X.002
    ASSERT_EQ(write_set(work, "X", set), 3);
    struct timespec times[3][2] = {{{1000000000, 5}, {1000000000, 5}},
                                   {{1200000000, 7}, {1200000000, 7}},
                                   {{1300000000, 9}, {1300000000, 9}}};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(utimensat(AT_FDCWD, (work + "/X.00" + std::to_string(i)).c_str(), times[i], 0), 0);
    // As list says where each starts.
    run_result listed = bigfile({"list", "X", "-q"});
    EXPECT_NE(listed.out.find("THIRD "), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("X.002\n"), std::string::npos) << listed.out;

    ASSERT_TRUE(mount("X"));
    struct stat first, second, third, dir;
    ASSERT_EQ(stat((point + "/FIRST").c_str(), &first), 0);
    ASSERT_EQ(stat((point + "/D/SECOND").c_str(), &second), 0);
    ASSERT_EQ(stat((point + "/THIRD").c_str(), &third), 0);
    ASSERT_EQ(stat((point + "/D").c_str(), &dir), 0);
    EXPECT_EQ(first.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(first.st_mtim.tv_nsec, 5);
    EXPECT_EQ(second.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(third.st_mtim.tv_sec, 1300000000);
    EXPECT_EQ(third.st_mtim.tv_nsec, 9);
    EXPECT_EQ(dir.st_mtim.tv_sec, 1000000000);  // the set's, from its first big file
    EXPECT_EQ(first.st_size, 12);
    EXPECT_EQ(second.st_size, 13);
    EXPECT_EQ(finish().status, 0);
}

TEST_F(Mount, ABadEntryReadsAsAnIOErrorWithItsReasonAndTheOthersRead) {
    std::string bad_dict = literal_stream("x");
    bad_dict[1] = 9;  // no dictionary size: nothing decodes
    std::string cut = literal_stream(prose(2000));
    cut.resize(cut.size() / 2);  // decodes part way, then stops
    set_description set;
    set.entries = {{0, "GOOD.TXT", literal_stream("good")}, {0, "DICT.BIN", bad_dict}, {0, "CUT.TXT", cut}};
    write_set(work, "B", set);

    ASSERT_TRUE(mount("B"));
    int error;
    EXPECT_EQ(read_direct(point + "/GOOD.TXT", 0, 4096, &error), "good");
    EXPECT_EQ(error, 0);
    for (const char *bad : {"DICT.BIN", "CUT.TXT"}) {
        // Through the page cache, as a program reads it.
        int fd = open((point + "/" + bad).c_str(), O_RDONLY);
        ASSERT_GE(fd, 0) << bad;
        char buffer[4096];
        errno = 0;
        EXPECT_EQ(read(fd, buffer, sizeof buffer), -1) << bad;
        EXPECT_EQ(errno, EIO) << bad;
        close(fd);
    }
    run_result r = finish();
    EXPECT_EQ(r.status, 0);
    // Told when mounted, and again at the read that failed.
    EXPECT_NE(r.err.find("bigfile: bad entry 2, DICT.BIN: bad dictionary byte in the compressed data (reading it "
                         "fails)\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("bigfile: bad entry 2, DICT.BIN: bad dictionary byte in the compressed data\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("bigfile: bad entry 3, CUT.TXT: "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("GOOD.TXT"), std::string::npos) << r.err;
}

// The big files opened, by name, in the lines of a call trace after the
// first `from`; *lines is the count of its lines.
std::map<std::string, int> opened_after(const std::string &trace, size_t from, size_t *lines) {
    std::map<std::string, int> opened;
    std::istringstream text(read_file(trace));
    size_t n = 0;
    for (std::string line; std::getline(text, line); ++n) {
        std::istringstream fields(line);
        std::string number, service, name;
        fields >> number >> service >> name;
        if (n >= from && service == "open") ++opened[name];
    }
    *lines = n;
    return opened;
}

TEST_F(Mount, AFileIsDecodedOnceWhileTheCacheHoldsItAndAgainPieceByPieceWhenItCannot) {
    std::string src = pack_tree("S");
    std::string want = read_file(src + "/SRC/NOISE.BIN");
    for (const char *cache : {"64M", "128k"}) {
        SCOPED_TRACE(cache);
        std::string trace = root + "/trace-" + cache;
        ASSERT_TRUE(mount("S", {"--cache-size", cache}, nullptr, {{"TORVASK_TRACE_CALLS", trace}}));
        size_t mounted, read_once, read_twice;
        opened_after(trace, 0, &mounted);
        int error;
        EXPECT_EQ(read_direct(point + "/SRC/NOISE.BIN", 0, 4096, &error), want);
        std::map<std::string, int> first = opened_after(trace, mounted, &read_once);
        EXPECT_EQ(read_direct(point + "/SRC/NOISE.BIN", 0, 4096, &error), want);
        std::map<std::string, int> second = opened_after(trace, read_once, &read_twice);
        // Its data spans big files, each opened once a decoding.
        ASSERT_GT(first.size(), 1u);
        int most = 0;
        for (const auto &name : first) most = std::max(most, name.second);
        if (std::string(cache) == "64M") {
            EXPECT_EQ(most, 1);
            EXPECT_TRUE(second.empty());
        } else {
            // Two blocks of 64 KB, half of it for one file: each of its
            // blocks decoded anew from its start, once.
            EXPECT_EQ(most, (int)((want.size() + 65535) / 65536));
            EXPECT_FALSE(second.empty());
        }
        run_result r = finish();
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

// Many readers at once, through caches of none, of two blocks (smaller than
// the set: the large files are decoded again and again, by threads that
// wait for one another) and of the default, which holds the whole set.
class MountReaders : public Mount, public ::testing::WithParamInterface<const char *> {};

TEST_P(MountReaders, ReadRightAtOnceWhateverTheCache) {
    std::string src = pack_tree("S");
    ASSERT_TRUE(mount("S", {"--cache-size", GetParam()}));
    const std::vector<std::string> files = {"README.TXT", "DOCS/A.TXT", "SRC/TOOL/MAIN.C", "SRC/BIG.DAT",
                                            "SRC/NOISE.BIN"};
    std::vector<std::string> expected;
    for (const std::string &f : files) expected.push_back(read_file(src + "/" + f));
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t)
        readers.emplace_back([&, t] {
            for (size_t i = 0; i < files.size(); ++i) {
                // Each thread its own order, pieces and starting point.
                size_t k = (i + (size_t)t) % files.size();
                size_t piece = 4096u << (t % 4);
                size_t from = (size_t)(t % 3) * 65536;
                int error;
                std::string got = read_direct(point + "/" + files[k], from, piece, &error);
                const std::string &want = expected[k];
                if (error != 0 || got != (from < want.size() ? want.substr(from) : "")) ++wrong;
            }
        });
    for (auto &r : readers) r.join();
    EXPECT_EQ(wrong.load(), 0);
    // Backwards through the largest, a block at a time.
    int fd = open((point + "/SRC/BIG.DAT").c_str(), O_RDONLY | O_DIRECT);
    ASSERT_GE(fd, 0);
    void *buffer = nullptr;
    ASSERT_EQ(posix_memalign(&buffer, 4096, 65536), 0);
    const std::string &big = expected[3];
    for (size_t at = big.size() / 65536 * 65536;; at -= 65536) {
        ssize_t n = pread(fd, buffer, 65536, (off_t)at);
        ASSERT_EQ(n, (ssize_t)std::min<size_t>(65536, big.size() - at)) << at;
        EXPECT_EQ(std::string(static_cast<char *>(buffer), (size_t)n), big.substr(at, (size_t)n)) << at;
        if (at == 0) break;
    }
    free(buffer);
    close(fd);
    run_result r = finish();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

// Single reads that reach the mount (O_DIRECT), each with a cache of none,
// of one byte (no block fits), of a size that is no whole number of blocks
// and of the default: at odd offsets, across blocks, larger than the cache
// and than one request of the kernel's, at the end and past it.
class MountPieces : public Mount, public ::testing::WithParamInterface<const char *> {};

TEST_P(MountPieces, ReadWhatLiesThere) {
    std::string src = pack_tree("S");
    ASSERT_TRUE(mount("S", {"--cache-size", GetParam()}));
    struct piece {
        size_t offset, size;
    };
    for (const char *name : {"SRC/BIG.DAT", "SRC/NOISE.BIN", "DOCS/A.TXT", "DOCS/EMPTY.TXT"}) {
        const std::string want = read_file(src + "/" + name);
        const size_t n = want.size();
        const piece pieces[] = {{0, 1},
                                {1, 3},
                                {65535, 2},                // the last byte of a block and the first of the next
                                {3 * 65536 - 7, 200000},   // into the fourth block, and over the cache
                                {12345, 1 << 20},          // more than the kernel asks at once, to the end
                                {n > 0 ? n - 1 : 0, 10},   // the last byte
                                {n, 10},                   // at the end
                                {n + 12345, 10},           // past it
                                {(size_t)1 << 40, 4096}};  // far past it
        int fd = open((point + "/" + name).c_str(), O_RDONLY | O_DIRECT);
        ASSERT_GE(fd, 0) << name << ": " << strerror(errno);
        std::vector<char> buffer((1 << 20) + 1);
        for (const piece &p : pieces) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(p.offset) + ", " + std::to_string(p.size));
            ssize_t got = pread(fd, buffer.data(), p.size, (off_t)p.offset);
            std::string expected = p.offset < n ? want.substr(p.offset, p.size) : "";
            ASSERT_EQ(got, (ssize_t)expected.size()) << strerror(errno);
            EXPECT_TRUE(std::string(buffer.data(), (size_t)got) == expected);
        }
        close(fd);
    }
    run_result r = finish();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Mount, MountPieces, ::testing::Values("0", "1", "100000", "64M"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string("Cache") + (info.param[0] == '0' ? "None" : info.param);
                         });

TEST_F(Mount, NamesAreTheTreeExtractWrites) {
    set_description set;
    set.directories = {"DOCS", "docs\\SUB", "\\ROOTED"};
    set.entries = {{1, "A.TXT", literal_stream("first")},
                   {1, "a.txt", literal_stream("second")},      // DOCS\A.TXT in any case: the later wins
                   {1, "SUB/B.TXT", literal_stream("slash")},   // "/" separates, as "\" does
                   {1, "NONE\\C.TXT", literal_stream("lost")},  // below a directory not listed
                   {0, "..\\UP.TXT", literal_stream("up")},     // a ".." level: refused
                   {1, ".", literal_stream("dot")},             // names DOCS itself
                   {3, "R.TXT", literal_stream("rooted")}};
    write_set(work, "H", set);
    std::string extracted = fresh("out");
    run_result x = bigfile({"extract", "H", "-C", extracted, "--overwrite", "-q"});
    EXPECT_EQ(x.status, 1);

    ASSERT_TRUE(mount("H"));
    expect_same_tree(extracted, point);
    EXPECT_EQ(read_file(point + "/DOCS/A.TXT"), "second");
    EXPECT_EQ(read_file(point + "/DOCS/SUB/B.TXT"), "slash");
    run_result r = finish();
    EXPECT_EQ(r.status, 0);
    for (const char *said : {"bigfile: entry 2, DOCS\\a.txt: shown in place of entry 1 of the same path\n",
                             "bigfile: entry 4, DOCS\\NONE\\C.TXT: no listed directory holds it (left out)\n",
                             "bigfile: entry 5, ..\\UP.TXT: ", "bigfile: entry 6, DOCS\\.: "})
        EXPECT_NE(r.err.find(said), std::string::npos) << said << "\n" << r.err;
}

TEST_F(Mount, InTheBackgroundTheCommandReturnsOnceMountedAndAnUnmountEndsTheServer) {
    pack_tree("S");
    launched l = launch_binary(bigfile_binary(), work, {"mount", "S", point}, {{"TMP", tmp}});
    // Standard error stays the server's: the run's pipes close when the
    // server ends, after the unmount.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!is_mount_point(point) && std::chrono::steady_clock::now() < deadline) usleep(10000);
    bool mounted = is_mount_point(point);
    EXPECT_TRUE(mounted);
    if (mounted) {
        EXPECT_EQ(read_file(point + "/DOCS/A.TXT"), prose(500));
        EXPECT_EQ(unmount(), 0);
    }
    run_result r = collect_run(&l, std::chrono::seconds(30));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(is_mount_point(point));
}

// The server's descriptor `fd` as the kernel names it ("/dev/null",
// "pipe:[N]"); "" when it has none.
std::string descriptor_of(int pid, int fd) {
    char target[256];
    std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    return n < 0 ? "" : std::string(target, (size_t)n);
}

// The process whose arguments hold "mount" and POINT: the server left in
// the background, or -1.
int server_on(const std::string &point) {
    DIR *proc = opendir("/proc");
    if (!proc) return -1;
    int found = -1;
    while (dirent *e = readdir(proc)) {
        if (e->d_name[0] < '1' || e->d_name[0] > '9') continue;
        std::ifstream cmdline(std::string("/proc/") + e->d_name + "/cmdline");
        std::vector<std::string> args;
        for (std::string arg; std::getline(cmdline, arg, '\0');) args.push_back(arg);
        if (std::count(args.begin(), args.end(), "mount") && std::count(args.begin(), args.end(), point))
            found = atoi(e->d_name);
    }
    closedir(proc);
    return found;
}

// Gone to the background, the server lets go of the standard input and
// output it was started with, so that a caller reading them (a pipe into
// head, $(...)) sees their end while the mount stands; standard error it
// keeps, as the help says.
TEST_F(Mount, InTheBackgroundStandardOutputEndsWhileTheMountStands) {
    pack_tree("S");
    std::string in = tmp + "/in";
    write_file(in, "yes\n");
    launch_options opts;
    opts.in_from = in;
    launched l = launch_binary(bigfile_binary(), work, {"mount", "S", point, "-q"}, {{"TMP", tmp}}, opts);
    std::string out;
    bool ended = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        pollfd p{l.out, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[256];
        ssize_t n = read(l.out, buffer, sizeof buffer);
        if (n > 0) out.append(buffer, (size_t)n);
        ended = n == 0;
    }
    bool mounted = is_mount_point(point);
    int server = server_on(point);
    std::string in_now = descriptor_of(server, 0), out_now = descriptor_of(server, 1),
                err_now = descriptor_of(server, 2);
    struct stat err_pipe;
    ASSERT_EQ(fstat(l.err, &err_pipe), 0);
    if (mounted) {
        EXPECT_EQ(unmount(), 0);
    }
    run_result r = collect_run(&l, std::chrono::seconds(30));
    EXPECT_TRUE(ended) << "standard output still open while the mount stands";
    EXPECT_EQ(out, "");
    EXPECT_TRUE(mounted);
    ASSERT_GT(server, 0) << "no server found for " << point;
    EXPECT_EQ(in_now, "/dev/null");
    EXPECT_EQ(out_now, "/dev/null");
    EXPECT_EQ(err_now, "pipe:[" + std::to_string(err_pipe.st_ino) + "]");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

// Each stop signal sent the moment the mount appears, a few times over:
// it must be caught from before the mount is made, and taken however soon
// after, or the process dies of it and leaves the mount behind, or sleeps
// through it.
class MountSignals : public Mount, public ::testing::WithParamInterface<int> {};

TEST_P(MountSignals, UnmountAndEndWith128PlusIt) {
    pack_tree("S");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // DIR as given, relative to where the command runs: the server has
        // moved to "/" when it unmounts.
        served = launch_binary(bigfile_binary(), work, {"mount", "S", "../mnt", "-f"}, {{"TMP", tmp}});
        serving = true;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!is_mount_point(point) && !has_ended(served.pid) && std::chrono::steady_clock::now() < deadline)
            sched_yield();
        ASSERT_TRUE(is_mount_point(point));
        kill(served.pid, GetParam());
        run_result r = collect_run(&served, std::chrono::seconds(30));
        serving = false;
        EXPECT_EQ(r.status, 128 + GetParam()) << r.err;
        EXPECT_EQ(r.err, "");
        ASSERT_FALSE(is_mount_point(point));
    }
}

INSTANTIATE_TEST_SUITE_P(Mount, MountSignals, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param == SIGINT ? "Int" : info.param == SIGTERM ? "Term" : "Hup");
                         });

INSTANTIATE_TEST_SUITE_P(Mount, MountReaders, ::testing::Values("0", "128k", "64M"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string("Cache") + (info.param[0] == '0' ? "None" : info.param);
                         });

// What user uid:gid gets reading a file below the mount, from a directory
// of it opened here (the directories above the mount are private): 0 when
// a byte is read, else the errno.
int read_as(const std::string &point, const std::string &file, int uid, int gid) {
    int dir = open(point.c_str(), O_PATH | O_DIRECTORY);
    if (dir < 0) return -1;
    const char *name = file.c_str();
    pid_t pid = fork();
    if (pid == 0) {
        if (!become_user(uid, gid)) _exit(100);
        char c;
        int fd = openat(dir, name, O_RDONLY);
        _exit(fd >= 0 && read(fd, &c, 1) == 1 ? 0 : errno);
    }
    close(dir);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// -o: who besides the user who mounted it (root here) may read, and the
// owner and modes shown, which the kernel then checks.
struct access_case {
    const char *name;
    std::vector<std::string> args;
    int reader_uid, reader_gid;
    int error;  // what the reader gets
    mode_t file_mode, directory_mode;
    int uid, gid;  // the owner shown; -1: root's
};

class MountAccess : public Mount, public ::testing::WithParamInterface<access_case> {};

TEST_P(MountAccess, LetsInWhomTheOptionsSay) {
    // A plain user can neither read as another nor, mostly, give allow_other.
    if (geteuid() != 0) GTEST_SKIP() << "only root reads as another user";
    const access_case &c = GetParam();
    pack_tree("S");
    ASSERT_TRUE(mount("S", c.args));
    EXPECT_EQ(read_as(point, "DOCS/A.TXT", c.reader_uid, c.reader_gid), c.error);
    // Root reads whatever the modes say.
    EXPECT_EQ(read_file(point + "/DOCS/A.TXT"), prose(500));
    struct stat file, dir;
    ASSERT_EQ(stat((point + "/DOCS/A.TXT").c_str(), &file), 0);
    ASSERT_EQ(stat((point + "/DOCS").c_str(), &dir), 0);
    EXPECT_EQ(file.st_mode, S_IFREG | c.file_mode);
    EXPECT_EQ(dir.st_mode, S_IFDIR | c.directory_mode);
    EXPECT_EQ(file.st_uid, c.uid < 0 ? getuid() : (uid_t)c.uid);
    EXPECT_EQ(dir.st_gid, c.gid < 0 ? getgid() : (gid_t)c.gid);
    run_result r = finish();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Mount, MountAccess,
    ::testing::Values(
        // No other user gets in, whatever the modes say.
        access_case{"Default", {}, 65534, 65534, EACCES, 0444, 0555, -1, -1},
        access_case{"AllowOther", {"-o", "allow_other"}, 65534, 65534, 0, 0444, 0555, -1, -1},
        access_case{"AllowRoot", {"-o", "allow_root"}, 65534, 65534, EACCES, 0444, 0555, -1, -1},
        access_case{"UmaskShutsOthersOut", {"-o", "allow_other,umask=077"}, 65534, 65534, EACCES, 0400, 0500, -1, -1},
        // Repeated -o add up.
        access_case{"TheOwnerGetsIn",
                    {"-o", "allow_other,umask=077", "--options=uid=65534,gid=65533,ro"},
                    65534, 65534, 0, 0400, 0500, 65534, 65533},
        access_case{"TheGroupGetsIn", {"-o", "allow_other,gid=65533,umask=027"}, 65532, 65533, 0, 0440, 0550, -1,
                    65533}),
    [](const ::testing::TestParamInfo<access_case> &info) { return std::string(info.param.name); });

// What cannot be mounted is refused before anything is, with the reason.
struct refusal_case {
    const char *name;
    std::vector<std::string> args;  // after "mount"; DIR is "@" for the mount point
    int status;
    std::string message;
};

class MountRefusals : public Mount, public ::testing::WithParamInterface<refusal_case> {};

TEST_P(MountRefusals, SayWhy) {
    const refusal_case &c = GetParam();
    pack_tree("S");
    write_file(work + "/FILE", "x");
    std::vector<std::string> args = {"mount"};
    for (const std::string &a : c.args) args.push_back(a == "@" ? point : a);
    run_result r = bigfile(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_FALSE(is_mount_point(point));
}

INSTANTIATE_TEST_SUITE_P(
    Mount, MountRefusals,
    ::testing::Values(
        refusal_case{"MissingDir", {"S", "nosuch"}, 1, "bigfile: cannot mount on nosuch: No such file or directory\n"},
        refusal_case{"DirIsAFile", {"S", "FILE"}, 1, "bigfile: cannot mount on FILE: Not a directory\n"},
        refusal_case{"NoSet", {"T", "@"}, 1, "bigfile: no big file T.000: No such file or directory\n"},
        refusal_case{"NoDir", {"S"}, 2, "bigfile: mount takes NAME and DIR\n"},
        refusal_case{"EmptyDir", {"S", ""}, 2, "bigfile: DIR may not be an empty name\n"},
        refusal_case{"BadCacheSize", {"S", "@", "--cache-size", "12x"}, 2,
                     "bigfile: --cache-size \"12x\": give bytes, or a size in k, M or G (1024-based)\n"},
        // Nothing makes the mount writable, nor does what mount does not take.
        refusal_case{"ReadWrite", {"S", "@", "-o", "allow_other,rw"}, 2, "bigfile: -o rw: the mount is read-only\n"},
        refusal_case{"NotAnOption", {"S", "@", "-o", "suid"}, 2,
                     "bigfile: -o suid: not an option of mount (it takes allow_other, allow_root, uid=N, gid=N, "
                     "umask=M and ro)\n"},
        refusal_case{"ValueOfAFlag", {"S", "@", "-o", "allow_other=1"}, 2, "bigfile: -o allow_other=1: not an option"},
        refusal_case{"BadUid", {"S", "@", "-o", "uid=4294967295"}, 2, "bigfile: -o uid=4294967295: give a user's number\n"},
        refusal_case{"BadGid", {"S", "@", "-o", "gid=-1"}, 2, "bigfile: -o gid=-1: give a group's number\n"},
        refusal_case{"BadUmask", {"S", "@", "-o", "umask=0778"}, 2,
                     "bigfile: -o umask=0778: give the mode bits to take away, in octal (0 to 777)\n"},
        refusal_case{"BothAllows", {"S", "@", "-o", "allow_root", "-o", "allow_other"}, 2,
                     "bigfile: -o allow_other and allow_root: give one of them (allow_other lets root in too)\n"}),
    [](const ::testing::TestParamInfo<refusal_case> &info) { return std::string(info.param.name); });

}  // namespace
