#include "platform.h"

#include <sys/stat.h>
#include <unistd.h>

int make_directory(const std::string &path, unsigned mode) { return mkdir(path.c_str(), (mode_t)mode); }
int make_symlink(const std::string &target, const std::string &path) { return symlink(target.c_str(), path.c_str()); }
int make_hard_link(const std::string &existing, const std::string &path) {
    return link(existing.c_str(), path.c_str());
}
int make_fifo(const std::string &path) { return mkfifo(path.c_str(), 0600); }

std::string link_target(const std::string &path) {
    char target[4096];
    ssize_t n = readlink(path.c_str(), target, sizeof target);
    return std::string(target, n > 0 ? (size_t)n : 0);
}

bool is_file_of_one_link(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
}

int change_mode(const std::string &path, unsigned mode) { return chmod(path.c_str(), (mode_t)mode); }
bool running_as_root() { return geteuid() == 0; }
