// The file primitives of system.h on POSIX: each a system call or two.
#include "host/system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/platform.h"
#include "host/posix/directory_level.h"
#include "host/posix/features.h"
#include "host/stream.h"

const char host_path_separators[] = "/";
const bool host_paths_have_drives = false;
const bool host_names_reserved = false;
const bool host_names_are_bytes = true;

struct host_dir {
    int fd;  // opened as a directory level (directory_level.h)
};

static int at(const host_dir *dir) { return dir ? dir->fd : AT_FDCWD; }

static int failed(int error) {
    errno = error;
    return -1;
}

static int closed_with(int fd, int error) {
    close(fd);
    return failed(error);
}

// A link met by an open that follows none: ELOOP, as Linux and macOS say it;
// FreeBSD says EMLINK (which open gives for nothing else) and NetBSD EFTYPE.
static int link_refused(int error) {
#ifdef EFTYPE
    if (error == EFTYPE) return ELOOP;
#endif
    return error == EMLINK ? ELOOP : error;
}

static int open_nofollow(int dir, const char *name, int flags, mode_t mode) {
    int fd = openat(dir, name, flags | O_NOFOLLOW, mode);
    if (fd < 0) errno = link_refused(errno);
    return fd;
}

// A path the user named, followed as the host follows it.
static bool climbs(const std::string &path) {
    if (!path.empty() && path[0] == '/') return true;
    size_t at = 0;
    while (path.compare(at, 2, "./") == 0) at += 2;
    return path.compare(at, 2, "..") == 0 && (at + 2 == path.size() || path[at + 2] == '/');
}

static int open_parent_fd(const std::string &host_path, std::string *last) {
    size_t slash = host_path.find_last_of('/');
    size_t end = slash == std::string::npos ? 0 : slash;  // the directory's levels end here
    last->assign(host_path, slash == std::string::npos ? 0 : slash + 1, std::string::npos);
    if (climbs(host_path)) {
        std::string dir(host_path, 0, end);
        return open(slash == 0 ? "/" : dir.c_str(), host_level_flags);
    }
    int fd = open(".", host_level_flags);
    std::string level;
    for (size_t at = 0; fd >= 0 && at < end;) {
        size_t stop = host_path.find('/', at);
        if (stop == std::string::npos || stop > end) stop = end;
        level.assign(host_path, at, stop - at);
        at = stop + 1;
        if (level.empty() || level == ".") continue;
        int next = open_nofollow(fd, level.c_str(), host_level_flags, 0);
        if (next < 0) return closed_with(fd, errno);
        close(fd);
        fd = next;
    }
    return fd;
}

host_dir *host_sys_open_parent(const std::string &host_path, std::string *last) {
    int fd = open_parent_fd(host_path, last);
    return fd < 0 ? nullptr : new host_dir{fd};
}

// A descriptor names its directory whatever the current directory is.
host_dir *host_sys_hold_parent(const std::string &host_path, std::string *last) {
    return host_sys_open_parent(host_path, last);
}

void host_sys_close_dir(host_dir *dir) {
    if (!dir) return;
    close(dir->fd);
    delete dir;
}

static uint64_t nanoseconds(const struct timespec &t) {
    return (uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec;
}

static host_facts facts_of(const struct stat &st) {
    host_facts f = {HOST_KIND_OTHER, 0, (uint64_t)st.st_nlink, {(uint64_t)st.st_dev, (uint64_t)st.st_ino},
                    nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
    if (S_ISLNK(st.st_mode)) f.kind = HOST_KIND_SYMLINK;
    if (S_ISDIR(st.st_mode)) f.kind = HOST_KIND_DIRECTORY;
    if (S_ISREG(st.st_mode)) {
        f.kind = HOST_KIND_FILE;
        f.size = (uint64_t)st.st_size;
    }
    return f;
}

host_kind host_sys_kind_at(const host_dir *dir, const char *name) {
    struct stat st;
    if (fstatat(at(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? HOST_KIND_MISSING : HOST_KIND_UNKNOWN;
    return facts_of(st).kind;
}

int host_sys_stat_at(const host_dir *dir, const char *name, bool follow, host_facts *facts) {
    struct stat st;
    if (fstatat(at(dir), name, &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0) return -1;
    *facts = facts_of(st);
    return 0;
}

int host_sys_open_at(const host_dir *dir, const char *name, int how, host_native *file, host_facts *facts) {
    // What an exclusive create opens it made itself, a regular file: only
    // another open might meet a FIFO or a device that would block it.
    bool fresh = how & HOST_OPEN_NEW;
    int access = (how & HOST_OPEN_READ_TOO) ? O_RDWR : O_WRONLY;
    int flags = ((how & HOST_OPEN_WRITE) ? access : O_RDONLY) | (fresh ? 0 : O_NONBLOCK) | O_NOCTTY | O_CLOEXEC;
    if (how & HOST_OPEN_CREATE) flags |= O_CREAT;
    if (how & HOST_OPEN_NEW) flags |= O_CREAT | O_EXCL;
    mode_t mode = (how & HOST_OPEN_PRIVATE) ? 0600 : 0666;
    int fd = (how & HOST_OPEN_FOLLOW) ? openat(at(dir), name, flags, mode) : open_nofollow(at(dir), name, flags, mode);
    if (fd < 0) return -1;
    *file = fd;
    if (fresh && (how & HOST_OPEN_UNNAMED)) {
        // Made by this open, exclusively: what it is, is known.
        *facts = host_facts{HOST_KIND_FILE, 0, 1, {0, 0}, 0, 0};
        return 0;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) return closed_with(fd, errno);
    *facts = facts_of(st);
    // Blocking again, as a stream expects, where O_NONBLOCK changes anything:
    // a regular file never blocks. It is the only flag F_SETFL changes that
    // this open set, so the flags need not be read.
    if (!fresh && !S_ISREG(st.st_mode) && fcntl(fd, F_SETFL, 0) != 0) return closed_with(fd, errno);
    return 0;
}

int host_sys_facts(host_native file, host_facts *facts) {
    struct stat st;
    if (fstat((int)file, &st) != 0) return -1;
    *facts = facts_of(st);
    return 0;
}

void host_sys_close(host_native file) { close((int)file); }

int host_sys_stream_facts(const host_file *f, host_facts *facts) { return host_sys_facts(f->native, facts); }

int host_sys_lock(host_native file, bool wait) {
    for (;;) {
        if (flock((int)file, LOCK_EX | (wait ? 0 : LOCK_NB)) == 0) return 0;
        if (errno == EWOULDBLOCK) return failed(EAGAIN);
        if (errno != EINTR) return -1;
    }
}

int host_sys_truncate(host_native file) { return ftruncate((int)file, 0); }

long long host_sys_read_at(host_native file, uint64_t offset, void *buffer, size_t size) {
    for (;;) {
        ssize_t n = pread((int)file, buffer, size, (off_t)offset);
        if (n >= 0 || errno != EINTR) return (long long)n;
    }
}

// The mode open(2) gives a new file of mode 0666, read once at start-up:
// reading the umask sets it for a moment, and no other thread may be making
// a file then.
static const mode_t file_mode = [] {
    mode_t mask = umask(0);
    umask(mask);
    return (mode_t)(0666 & ~mask);
}();

int host_sys_give_new_file_mode(const host_file *f) { return fchmod((int)f->native, file_mode); }

int host_sys_make_directory_at(const host_dir *dir, const char *name) { return mkdirat(at(dir), name, 0777); }

int host_sys_unlink_at(const host_dir *dir, const char *name) { return unlinkat(at(dir), name, 0); }

void host_sys_unlink_at_in_signal(const host_dir *dir, const char *name) { unlinkat(at(dir), name, 0); }

// What linkat says where the file system makes no hard link (FAT), or not
// of this entry (a directory, one at the most links).
static bool no_hard_link(int error) {
#if ENOTSUP != EOPNOTSUPP
    if (error == ENOTSUP) return true;
#endif
    return error == EPERM || error == EOPNOTSUPP || error == EMLINK;
}

// Portable: the file gets its new name as a second link, which no entry of
// that name lets be made, and then loses the old one; for a moment it has
// both, and a process killed then leaves the old name too (a temporary's,
// which its clean-up knows). Where the file system has no hard links, or
// for a directory, the test and the rename are two steps, and an entry
// made between them is replaced.
static int rename_by_link(const host_dir *dir, const char *from, const char *to) {
    if (linkat(at(dir), from, at(dir), to, 0) == 0) {
        if (unlinkat(at(dir), from, 0) == 0) return 0;
        int error = errno;
        unlinkat(at(dir), to, 0);  // as it was: the caller still has `from`
        return failed(error);
    }
    if (!no_hard_link(errno)) return -1;
    struct stat st;
    if (fstatat(at(dir), to, &st, AT_SYMLINK_NOFOLLOW) == 0) return failed(EEXIST);
    return renameat(at(dir), from, at(dir), to);
}

int host_sys_rename_at(const host_dir *dir, const char *from, const char *to, bool replace) {
    if (replace) return renameat(at(dir), from, at(dir), to);
#if HOST_HAVE_RENAMEAT2
    if (renameat2(at(dir), from, at(dir), to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;  // else a file system without it
#elif HOST_HAVE_RENAMEATX_NP
    if (renameatx_np(at(dir), from, at(dir), to, RENAME_EXCL) == 0) return 0;
    if (errno != EINVAL && errno != ENOTSUP) return -1;
#endif
    return rename_by_link(dir, from, to);
}

int host_sys_change_directory(const char *host_path) { return chdir(host_path); }

bool host_sys_may_write_in(const char *host_path) {
    struct stat st;
    return stat(host_path, &st) == 0 && S_ISDIR(st.st_mode) && access(host_path, W_OK | X_OK) == 0;
}

const char *const host_sys_temporary_variables[2] = {"TMP", "TMPDIR"};

bool host_sys_temporary_directory(std::string *dir) {
    *dir = "/tmp";  // the host's counterpart of the drive root
    return true;
}

int host_each_name(const std::string &dir, void (*add)(void *ctx, const char *name), void *ctx) {
    DIR *d = opendir(dir.c_str());
    if (!d) return -1;
    errno = 0;
    while (struct dirent *e = readdir(d)) add(ctx, e->d_name);
    int error = errno;
    closedir(d);
    return error ? failed(error) : 0;
}
