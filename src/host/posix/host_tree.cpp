/*
 * Examines, lists and changes the directory tree by host path, and turns a host path into one the
 * DOS-path calls can take. Renaming and making directories report the changed names to the
 * remembered listings, and changing directory drops them all, in each case only after the system
 * call succeeded.
 */
#include "host/host_tree.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "host/fault.h"
#include "host/host.h"
#include "host/listings.h"

// Only ENOENT counts as missing; other failures are unknown. A dangling symlink is missing with
// `follow` and a symlink without it. The size stays 0 except for regular files.
host_info host_stat(const char *host_path, bool follow) {
    if (host_call("stat", host_path)) return {HOST_KIND_UNKNOWN, 0, 0, 0};
    struct stat st;
    if ((follow ? stat(host_path, &st) : lstat(host_path, &st)) != 0)
        return {errno == ENOENT ? HOST_KIND_MISSING : HOST_KIND_UNKNOWN, 0, 0, 0};
    host_info info = {HOST_KIND_OTHER, 0, (uint64_t)st.st_dev, (uint64_t)st.st_ino};
    if (S_ISLNK(st.st_mode)) info.kind = HOST_KIND_SYMLINK;
    if (S_ISDIR(st.st_mode)) info.kind = HOST_KIND_DIRECTORY;
    if (S_ISREG(st.st_mode)) {
        info.kind = HOST_KIND_FILE;
        info.size = (uint64_t)st.st_size;
    }
    return info;
}

int host_list_directory(const char *host_path, std::vector<std::string> *names) {
    names->clear();
    if (host_call("list", host_path)) return -1;
    DIR *d = opendir(host_path);
    if (!d) return -1;
    // readdir returns null both at the end and on an error; only errno, cleared beforehand, tells
    // them apart.
    errno = 0;
    while (struct dirent *e = readdir(d)) {
        std::string name = e->d_name;
        if (name != "." && name != "..") names->push_back(name);
    }
    // Taken before closedir, which may change errno. After a failure the names read so far stay in
    // *names.
    int failed = errno != 0;
    closedir(d);
    // readdir gives no fixed order; sorting by bytes makes the result repeatable.
    std::sort(names->begin(), names->end());
    return failed ? -1 : 0;
}

// An existing file at `to` is replaced.
int host_rename(const char *from, const char *to) {
    if (host_call("rename", to)) return -1;
    if (rename(from, to) != 0) return -1;
    // A name goes and another comes; the rest of the listings still hold.
    host_note_deleted(from);
    host_note_created(to);
    return 0;
}

int host_make_directory(const char *host_path) {
    if (host_call("mkdir", host_path)) return -1;
    if (mkdir(host_path, 0777) != 0) return -1;
    host_note_created(host_path);
    return 0;
}

std::string host_current_directory() {
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return std::string();
    return buf;
}

int host_change_directory(const char *host_path) {
    if (host_call("chdir", host_path)) return -1;
    if (chdir(host_path) != 0) return -1;
    // The mapping remembers listings by paths relative to the current
    // directory, which now name other directories.
    host_forget_listings();
    return 0;
}

// The result is empty when the path cannot be expressed: a backslash would be read as a separator.
// An absolute path is rewritten relative to the current directory: from "/home/u", "/tmp/x"
// becomes "../../tmp/x".
std::string host_reach_as_dos(const std::string &host_path) {
    if (host_path.find('\\') != std::string::npos) return std::string();
    if (host_path.empty()) return ".";
    // A relative path stays below "./", so that a first level such as "C:x"
    // is not taken for a drive.
    if (host_path[0] != '/') return "./" + host_path;
    std::string cwd = host_current_directory();
    if (cwd.empty()) return std::string();
    // One "../" for each level of the current directory; at "/" there is none, and "./" is used
    // instead.
    std::string up;
    for (size_t i = 0; i < cwd.size(); ++i)
        if (cwd[i] == '/' && i + 1 < cwd.size() && cwd[i + 1] != '/') up += "../";
    std::string rest = host_path.substr(host_path.find_first_not_of('/') == std::string::npos
                                            ? host_path.size()
                                            : host_path.find_first_not_of('/'));
    return (up.empty() ? std::string("./") : up) + rest;
}

// Calls nothing but unlink, which is async-signal-safe; the switch and the listings are left
// alone.
void host_delete_in_signal(const char *host_path) { unlink(host_path); }
