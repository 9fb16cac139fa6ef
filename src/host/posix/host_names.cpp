// Tests, creations and deletions of names, each call counted by the failure
// switch.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "host/posix/beneath.h"
#include "host/fault.h"
#include "host/host.h"
#include "host/listings.h"

// lstat makes a dangling symlink present. Only ENOENT proves absence: "a/b" where "a" is a plain
// file gives ENOTDIR, hence unknown.
host_presence host_exists(const char *host_path) {
    if (host_call("exists", host_path)) return HOST_UNKNOWN;
    struct stat st;
    if (lstat(host_path, &st) == 0) return HOST_PRESENT;
    return errno == ENOENT ? HOST_MISSING : HOST_UNKNOWN;
}

host_presence host_exists_dos(const char *dos_path) {
    return host_exists(host_map_dos_path(dos_path).c_str());
}

// Answers from the directory listings where they can tell, which spares the lstat. The switch is
// asked first, so the count of calls does not depend on what the listings know.
host_presence host_exists_listed_dos(const char *dos_path) {
    bool unlisted = false;
    std::string path = host_map_dos_path_listed(dos_path, &unlisted);
    if (host_call("exists", path.c_str())) return HOST_UNKNOWN;
    if (unlisted) return HOST_MISSING;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0) return HOST_PRESENT;
    return errno == ENOENT ? HOST_MISSING : HOST_UNKNOWN;
}

// Looks the last name up in its parent's descriptor rather than by the whole path. A symlink there
// is reported as unknown, neither present nor missing.
host_presence host_exists_beneath_dos(const char *dos_path) {
    std::string path = host_map_dos_path(dos_path);
    if (host_call("exists", path.c_str())) return HOST_UNKNOWN;
    std::string name;
    int dir = host_open_parent(path, &name);
    if (dir < 0) return errno == ENOENT ? HOST_MISSING : HOST_UNKNOWN;
    struct stat st;
    // An empty name means the path is the opened directory itself, tested as ".".
    int r = fstatat(dir, name.empty() ? "." : name.c_str(), &st, AT_SYMLINK_NOFOLLOW);
    // Saved because close may change errno, which decides between missing and unknown.
    int error = errno;
    close(dir);
    if (r != 0) return error == ENOENT ? HOST_MISSING : HOST_UNKNOWN;
    return S_ISLNK(st.st_mode) ? HOST_UNKNOWN : HOST_PRESENT;
}

// Follows symlinks, so a dangling one is false, as is a path that cannot be examined.
bool host_is_existing_path(const char *host_path) {
    if (host_call("exists", host_path)) return false;
    struct stat st;
    return stat(host_path, &st) == 0;
}

bool host_is_writable_directory(const char *host_path) {
    if (host_call("exists", host_path)) return false;
    struct stat st;
    // Making an entry in a directory needs both write and search permission.
    return stat(host_path, &st) == 0 && S_ISDIR(st.st_mode) && access(host_path, W_OK | X_OK) == 0;
}

// Follows symlinks, so two names reaching one file give equal identities. *id is set only when the
// result is HOST_PRESENT.
host_presence host_identify_dos(const char *dos_path, host_identity *id) {
    std::string path = host_map_dos_path(dos_path);
    if (host_call("stat", path.c_str())) return HOST_UNKNOWN;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return errno == ENOENT ? HOST_MISSING : HOST_UNKNOWN;
    *id = {(uint64_t)st.st_dev, (uint64_t)st.st_ino};
    return HOST_PRESENT;
}

// Trailing slashes are trimmed so that the last level is the name to make: "a/b//" becomes "a/b",
// while "/" stays. An existing name fails, and the listings learn of the directory only once it is
// made.
int host_make_directory_dos(const char *dos_path) {
    std::string path = host_map_dos_path(dos_path);
    if (host_call("mkdir", path.c_str())) return -1;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::string name;
    int dir = host_open_parent(path, &name);
    if (dir < 0) return -1;
    int r = mkdirat(dir, name.c_str(), 0777);
    close(dir);
    if (r != 0) return -1;
    host_note_created(path);
    return 0;
}

// Removes a symlink itself, not its target. The listings are told only after success, so a failed
// deletion leaves the name known.
int host_delete(const char *host_path) {
    if (host_call("delete", host_path)) return -1;
    if (unlink(host_path) != 0) return -1;
    host_note_deleted(host_path);
    return 0;
}
