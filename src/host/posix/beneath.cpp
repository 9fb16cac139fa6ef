/*
 * Opens the parent directory of a host path one level at a time, and opens regular files without
 * hanging on special ones. Each level is opened relative to the descriptor of the one before, so
 * renaming a level already passed cannot redirect the walk. Failures come back as -1 with errno
 * kept across the closing.
 */
#include "host/posix/beneath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// Leading "./" pairs are skipped first: "./../a" climbs, while "./..a" and "./a/../b" do not.
static bool climbs(const std::string &path) {
    if (!path.empty() && path[0] == '/') return true;
    size_t at = 0;
    while (path.compare(at, 2, "./") == 0) at += 2;
    return path.compare(at, 2, "..") == 0 && (at + 2 == path.size() || path[at + 2] == '/');
}

static int closed_with(int fd, int error) {
    close(fd);
    errno = error;
    return -1;
}

int host_open_parent(const std::string &host_path, std::string *last) {
    size_t slash = host_path.find_last_of('/');
    size_t end = slash == std::string::npos ? 0 : slash;  // the directory's levels end here
    last->assign(host_path, slash == std::string::npos ? 0 : slash + 1, std::string::npos);
    if (climbs(host_path)) {
        std::string dir(host_path, 0, end);
        // For "/name" the directory part is empty, so the root is named outright.
        return open(slash == 0 ? "/" : dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    int fd = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::string level;
    for (size_t at = 0; fd >= 0 && at < end;) {
        size_t stop = host_path.find('/', at);
        if (stop == std::string::npos || stop > end) stop = end;
        // For "./a/b/f" the levels are ".", which is skipped, then "a" and "b"; "f" is already in
        // *last.
        level.assign(host_path, at, stop - at);
        at = stop + 1;
        if (level.empty() || level == ".") continue;
        int next = openat(fd, level.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) return closed_with(fd, errno);
        close(fd);
        fd = next;
    }
    return fd;
}

bool host_blocking_again(int fd) {
    int flags = fcntl(fd, F_GETFL);
    return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

int host_open_regular(const char *host_path, int flags) {
    int fd = open(host_path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0) return closed_with(fd, errno);
    if (!S_ISREG(st.st_mode)) return closed_with(fd, S_ISDIR(st.st_mode) ? EISDIR : ENXIO);
    // O_NONBLOCK served the open alone and is cleared once the file proves regular.
    if (!host_blocking_again(fd)) return closed_with(fd, errno);
    return fd;
}
