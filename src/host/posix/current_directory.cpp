#include "host/host_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "host/posix/directory_level.h"

std::string host_current_directory() {
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return std::string();
    return buf;
}

// How many levels the current directory lies below the root, told by
// climbing from it to the level that is its own parent, without its path,
// which may be longer than a path may be; -1 when it cannot be told.
static long levels_below_root() {
    struct stat at, above;
    int fd = open(".", host_level_flags);
    if (fd < 0 || fstat(fd, &at) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    for (long levels = 0;; ++levels) {
        int up = openat(fd, "..", host_level_flags);
        close(fd);
        if (up < 0) return -1;
        fd = up;
        if (fstat(fd, &above) != 0) break;
        if (above.st_dev == at.st_dev && above.st_ino == at.st_ino) {
            close(fd);
            return levels;
        }
        at = above;
    }
    close(fd);
    return -1;
}

std::string host_reach_as_dos(const std::string &host_path) {
    if (host_path.find('\\') != std::string::npos) return std::string();
    if (host_path.empty()) return ".";
    // A relative path stays below "./", so that a first level such as "C:x"
    // is not taken for a drive.
    if (host_path[0] != '/') return "./" + host_path;
    std::string cwd = host_current_directory();
    std::string up;
    if (cwd.empty()) {
        // Deeper than a path may be long: the levels counted by climbing.
        long levels = levels_below_root();
        if (levels < 0) return std::string();
        for (long i = 0; i < levels; ++i) up += "../";
    }
    for (size_t i = 0; i < cwd.size(); ++i)
        if (cwd[i] == '/' && i + 1 < cwd.size() && cwd[i + 1] != '/') up += "../";
    std::string rest = host_path.substr(host_path.find_first_not_of('/') == std::string::npos
                                            ? host_path.size()
                                            : host_path.find_first_not_of('/'));
    return (up.empty() ? std::string("./") : up) + rest;
}

void host_delete_in_signal(const char *host_path) { unlink(host_path); }
