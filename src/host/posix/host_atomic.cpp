#include "host/host_atomic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "host/posix/beneath.h"
#include "host/fault.h"
#include "host/host.h"
#include "host/listings.h"
#include "host/pending_slots.h"
#include "host/process.h"
#include "host/stream.h"

// The directory is the layer's, held open for the next file there.
static void close_dir(host_pending *p) { p->dir = -1; }

static std::atomic<unsigned long> made{0};

host_file *host_create_pending_dos(const char *dos_path, host_pending *p) {
    p->final_path = host_map_dos_path(dos_path);
    p->temp_name[0] = '\0';
    p->file = nullptr;
    // Many files go to one directory: it is walked to once.
    p->dir = host_walked_parent(p->final_path, &p->final_name);
    std::string dir_path = p->final_path.substr(0, p->final_path.size() - p->final_name.size());
    // The trace names the temporary the first try takes.
    char first[sizeof p->temp_name];
    long pid = host_process_id();
    snprintf(first, sizeof first, ".bigfile-%ld-%lu.part", pid, made.load());
    p->temp_path = dir_path + first;
    if (host_call("open", p->temp_path.c_str())) {
        close_dir(p);
        errno = EIO;
        return nullptr;
    }
    if (p->dir < 0) return nullptr;
    if (p->final_name.empty() || p->final_name == "." || p->final_name == "..") {
        close_dir(p);
        errno = EISDIR;
        return nullptr;
    }
    int fd = -1;
    p->slot = host_claim_slot(p);
    if (p->slot < 0) {
        close_dir(p);
        errno = EINTR;
        return nullptr;
    }
    // A name left by someone else is never taken over: the next one is tried.
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        snprintf(p->temp_name, sizeof p->temp_name, ".bigfile-%ld-%lu.part", pid, made++);
        fd = openat(p->dir, p->temp_name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        int error = errno;
        p->temp_name[0] = '\0';
        host_release_slot_unused(p);
        close_dir(p);
        errno = error;
        return nullptr;
    }
    host_slot_holds(p);
    p->temp_path = dir_path + p->temp_name;
    p->file = host_stream_on(fd, "wb", false);
    if (!p->file) {
        unlinkat(p->dir, p->temp_name, 0);
        host_free_slot(p);
        p->temp_name[0] = '\0';
        close_dir(p);
        errno = EIO;
    }
    return p->file;
}

// The mode open(2) gives a new file of mode 0666, read once at start-up:
// reading the umask sets it for a moment, and no other thread may be making
// a file then.
static const mode_t file_mode = [] {
    mode_t mask = umask(0);
    umask(mask);
    return (mode_t)(0666 & ~mask);
}();
static mode_t new_file_mode() { return file_mode; }

static bool rename_into_place(host_pending *p, bool replace) {
    if (replace) return renameat(p->dir, p->temp_name, p->dir, p->final_name.c_str()) == 0;
    if (renameat2(p->dir, p->temp_name, p->dir, p->final_name.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without RENAME_NOREPLACE: the test and the rename are
    // two steps.
    struct stat st;
    if (fstatat(p->dir, p->final_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return renameat(p->dir, p->temp_name, p->dir, p->final_name.c_str()) == 0;
}

host_commit_result host_commit_pending(host_pending *p, bool replace) {
    host_file *f = p->file;
    p->file = nullptr;
    bool moded = fchmod(fileno(f->stream), new_file_mode()) == 0;
    if (host_close(f) != 0 || !moded) {
        host_abandon_pending(p);
        return HOST_COMMIT_WRITE_FAILED;
    }
    bool renamed = !host_call("rename", p->final_path.c_str()) && rename_into_place(p, replace);
    if (!renamed) {
        host_abandon_pending(p);
        return HOST_COMMIT_RENAME_FAILED;
    }
    host_free_slot(p);
    host_note_created(p->final_path);
    p->temp_name[0] = '\0';
    close_dir(p);
    return HOST_COMMITTED;
}

int host_abandon_pending(host_pending *p) {
    if (p->file) host_close(p->file);  // what it held is dropped: the result says nothing
    p->file = nullptr;
    int r = 0;
    if (p->temp_name[0]) r = host_call("delete", p->temp_path.c_str()) || unlinkat(p->dir, p->temp_name, 0) != 0 ? -1 : 0;
    host_free_slot(p);
    p->temp_name[0] = '\0';
    close_dir(p);
    return r;
}

void host_abandon_pending_in_signal(const host_pending *p) {
    if (p->temp_name[0] && p->dir >= 0) unlinkat(p->dir, p->temp_name, 0);
}
