// The file system's own share of extract: N small files made in one
// directory as extract makes each (a temporary created exclusively, a byte
// written, its mode set, closed, renamed to its name without replacing),
// by one thread and by T threads sharing the work. Nothing of the tools
// runs here; it times the directory alone.
//
//   dir-ops DIR [N] [T]      defaults: 54312 files, one thread per CPU
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

static void make_files(int dir, unsigned id, unsigned from, unsigned to) {
    char temp[64], name[64];
    for (unsigned i = from; i < to; ++i) {
        snprintf(temp, sizeof temp, ".t-%u-%u.part", id, i);
        snprintf(name, sizeof name, "F%08u", i);
        int fd = openat(dir, temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 || write(fd, "x", 1) != 1 || fchmod(fd, 0644) != 0 || close(fd) != 0 ||
            renameat2(dir, temp, dir, name, RENAME_NOREPLACE) != 0) {
            perror("dir-ops");
            exit(1);
        }
    }
}

// Seconds to make n files in a fresh directory below root with t threads.
static double run(const std::string &root, unsigned n, unsigned t) {
    std::string path = root + "/dir-ops-" + std::to_string(t);
    if (mkdir(path.c_str(), 0755) != 0) {
        perror(path.c_str());
        exit(1);
    }
    int dir = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    sync();
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < t; ++i) threads.emplace_back(make_files, dir, i, n * i / t, n * (i + 1) / t);
    for (std::thread &th : threads) th.join();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(dir);
    std::string rm = "rm -rf -- '" + path + "'";
    if (system(rm.c_str()) != 0) exit(1);
    return s;
}

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: dir-ops DIR [N] [T]\n");
        return 2;
    }
    unsigned n = argc > 2 ? (unsigned)atoi(argv[2]) : 54312;
    unsigned t = argc > 3 ? (unsigned)atoi(argv[3]) : std::thread::hardware_concurrency();
    double one = run(argv[1], n, 1), many = run(argv[1], n, t);
    printf("dir-ops: %u files in one directory: 1 thread %.2f s, %u threads %.2f s (%.2fx)\n", n, one, t, many,
           one / many);
    return 0;
}
