// Opening streams: the set's files for reading, destinations for writing,
// the temporary working file. Each open is one call of the failure switch.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>
#include <unordered_map>

#include "host/posix/beneath.h"
#include "host/fault.h"
#include "host/listings.h"
#include "host/stream.h"

// The temporary working file as the first open created it.
static bool temp_known = false;
static host_identity temp_id;

static host_identity identity(const struct stat &st) { return {(uint64_t)st.st_dev, (uint64_t)st.st_ino}; }

static bool same(const host_identity &a, const host_identity &b) {
    return a.device == b.device && a.inode == b.inode;
}

// A file no write may reach: one of `keep`, or the temporary working file.
static bool kept(const struct stat &st, const host_identity *keep, size_t count) {
    host_identity id = identity(st);
    if (temp_known && same(id, temp_id)) return true;
    for (size_t i = 0; i < count; ++i)
        if (same(id, keep[i])) return true;
    return false;
}

// A stream on a descriptor whose status the caller has just read.
static host_file *stream_on(int fd, const char *mode, bool cut_at_close, const struct stat &st) {
    FILE *stream = fdopen(fd, mode);
    if (!stream) {
        close(fd);
        return nullptr;
    }
    return new host_file{stream, false, cut_at_close, identity(st), (long long)st.st_size, 0};
}

host_file *host_stream_on(int fd, const char *mode, bool cut_at_close) {
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return nullptr;
    }
    return stream_on(fd, mode, cut_at_close, st);
}

// Clears O_NONBLOCK of a descriptor this file opened: it holds no other
// flag that F_SETFL changes, so the flags need not be read first.
static bool blocking_again(int fd) { return fcntl(fd, F_SETFL, 0) == 0; }

// The directories that destinations were written in, by host path, each held
// open as the walk reached it: no level of it was a symlink then, and the
// descriptor names that directory whatever is done to the path since, so the
// next file there need not walk the levels again.
static std::unordered_map<std::string, int> walked_directories;
static std::mutex walked_lock;

void host_forget_walked_directories() {
    std::lock_guard<std::mutex> hold(walked_lock);
    for (const auto &walked : walked_directories) close(walked.second);
    walked_directories.clear();
}

int host_walked_parent(const std::string &path, std::string *name) {
    std::lock_guard<std::mutex> hold(walked_lock);
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash);
    auto it = walked_directories.find(dir);
    if (it != walked_directories.end()) {
        name->assign(path, slash + 1, std::string::npos);
        return it->second;
    }
    int fd = host_open_parent(path, name);
    if (fd >= 0) walked_directories.emplace(dir, fd);
    return fd;
}

static int failed(int error) {
    errno = error;
    return -1;
}

// A regular file of one link at the host path, made anew when a symlink or
// a file of several links stands there, emptied when it is ours alone; its
// descriptor and status (*st), or -1.
static int open_for_writing(const std::string &path, const host_identity *keep, size_t count, struct stat *st) {
    std::string name;
    int dir = host_walked_parent(path, &name);
    if (dir < 0) return -1;
    if (name.empty() || name == "." || name == "..") return failed(EISDIR);
    struct stat target;
    bool existed = fstatat(dir, name.c_str(), st, AT_SYMLINK_NOFOLLOW) == 0;
    if (existed) {
        bool reaches = fstatat(dir, name.c_str(), &target, 0) == 0;
        if ((reaches && kept(target, keep, count)) || kept(*st, keep, count)) return failed(EEXIST);
        if (S_ISDIR(st->st_mode)) return failed(EISDIR);
        if (!S_ISLNK(st->st_mode) && !S_ISREG(st->st_mode)) return failed(EEXIST);
        // Writing through a link would change a file outside the tree, or
        // one the set does not name: the link goes, its target stays.
        if ((S_ISLNK(st->st_mode) || st->st_nlink > 1) && unlinkat(dir, name.c_str(), 0) != 0)
            return failed(errno);
    }
    int fd = openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    // Whatever was swapped in since the test is refused rather than written.
    // A file this open made is empty already; one that was there is emptied
    // even when empty, so that its times say it was written.
    if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode) || st->st_nlink != 1 || kept(*st, keep, count) ||
        ((existed || st->st_size != 0) && ftruncate(fd, 0) != 0) || !blocking_again(fd)) {
        close(fd);
        return failed(EEXIST);
    }
    st->st_size = 0;
    return fd;
}

// A regular file opened for reading, with its status.
static int open_for_reading(const char *path, struct stat *st) {
    int fd = host_open_regular(path, O_RDONLY);
    if (fd >= 0 && fstat(fd, st) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

static host_file *open_mapped(const char *dos_path, const char *mode, std::string *opened,
                              const host_identity *keep, size_t count) {
    std::string path = host_map_dos_path(dos_path);
    if (host_call("open", path.c_str())) {
        errno = EIO;
        return nullptr;
    }
    bool writing = mode[0] == 'w';
    struct stat st;
    int fd = writing ? open_for_writing(path, keep, count, &st) : open_for_reading(path.c_str(), &st);
    if (fd < 0) return nullptr;
    host_file *f = stream_on(fd, writing ? "wb" : "rb", false, st);
    if (f && writing) host_note_created(path);
    if (f && opened) *opened = path;
    return f;
}

host_file *host_open_dos(const char *dos_path, const char *mode, std::string *opened) {
    return open_mapped(dos_path, mode, opened, nullptr, 0);
}

host_file *host_create_dos(const char *dos_path, const host_identity *keep, size_t count) {
    return open_mapped(dos_path, "wb", nullptr, keep, count);
}

host_file *host_open_temporary(const char *host_name, const char *mode) {
    if (host_call("open", host_name)) {
        errno = EIO;
        return nullptr;
    }
    bool writing = mode[0] == 'w';
    // Never through a symlink, and never waiting on a FIFO planted there.
    int flags = (writing ? O_WRONLY : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // Created exclusively, readable by us alone.
    int fd = !temp_known && writing ? open(host_name, flags | O_CREAT | O_EXCL, 0600) : open(host_name, flags);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (temp_known && !same(identity(st), temp_id)) ||
        !blocking_again(fd)) {
        // Someone replaced the file we made: never write through their entry.
        close(fd);
        errno = EEXIST;
        return nullptr;
    }
    if (!temp_known) {
        temp_known = true;
        temp_id = identity(st);
    }
    // The file is rewritten from its start and cut where the writing ends
    // when it is closed, rather than emptied now: emptying a file and
    // writing it again makes some file systems force it to disk at every
    // close, which for a set of many small entries costs more than all the
    // decoding.
    host_file *f = stream_on(fd, writing ? "wb" : "rb", writing, st);
    // Written by this run alone, and cut where its writing ended: what is
    // there is all there is to read.
    if (f && !writing) f->left = (long long)st.st_size;
    return f;
}

host_file *host_standard_output() {
    static host_file out;
    struct stat st;
    if (host_call("open", "-") || fstat(STDOUT_FILENO, &st) != 0) return nullptr;
    out = host_file{stdout, false, false, identity(st)};
    return &out;
}

host_identity host_identity_of(const host_file *f) { return f->id; }
