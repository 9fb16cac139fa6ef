/*
 * Opens host paths as they are given and wraps them in stdio streams, and offers hard links, a
 * hold on three stop signals and a test for a vanished process. Functions that do outside work ask
 * host_call first and report failure when it says so. A stream from either open call is used
 * through the plain calls and ends in host_plain_close, which frees it. The signal mask saved by
 * the hold must be handed back to the release.
 */
#include "host/host_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "host/fault.h"

struct host_plain_file {
    FILE *stream;
    bool failed;  // a switched failure, which stdio's own flags do not show
};

static host_plain_file *stream_on(int fd, const char *mode) {
    FILE *stream = fdopen(fd, mode);
    if (!stream) {
        // A failed fdopen leaves the descriptor open, so it is closed here: callers give it up
        // whatever comes back.
        close(fd);
        return nullptr;
    }
    return new host_plain_file{stream, false};
}

host_plain_file *host_open_plain_input(const char *host_path, host_opened *opened) {
    if (host_call("open", host_path)) {
        errno = EIO;
        return nullptr;
    }
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before fstat could
    // tell what it is.
    int fd = open(host_path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        // close may overwrite errno, so the cause is kept across it.
        int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    *opened = {(uint64_t)st.st_dev, (uint64_t)st.st_ino, (uint64_t)st.st_size};
    // The type is tested on the open descriptor, not the path, so a swap in between cannot matter;
    // *opened is already filled even when the file is refused.
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        errno = ENXIO;
        return nullptr;
    }
    return stream_on(fd, "rb");
}

host_plain_file *host_create_plain(const char *host_path) {
    if (host_call("open", host_path)) {
        errno = EIO;
        return nullptr;
    }
    int fd = open(host_path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    return fd < 0 ? nullptr : stream_on(fd, "wb");
}

size_t host_plain_read(void *buffer, size_t size, host_plain_file *f) {
    if (host_call("read", "")) {
        f->failed = true;
        return 0;
    }
    return fread(buffer, 1, size, f->stream);
}

size_t host_plain_write(const void *buffer, size_t size, host_plain_file *f) {
    if (host_call("write", "")) {
        f->failed = true;
        return 0;
    }
    return fwrite(buffer, 1, size, f->stream);
}

bool host_plain_eof(const host_plain_file *f) { return !f->failed && feof(f->stream) && !ferror(f->stream); }

int host_plain_flush(host_plain_file *f) {
    if (host_call("flush", "")) return -1;
    return fflush(f->stream) == 0 ? 0 : -1;
}

int host_plain_close(host_plain_file *f) {
    bool fail = host_call("close", "");
    int r = fclose(f->stream) == 0 ? 0 : -1;
    delete f;
    return (fail || r != 0) ? -1 : 0;
}

int host_link(const char *from, const char *to) {
    if (host_call("link", to)) {
        errno = EPERM;
        return -1;
    }
    return linkat(AT_FDCWD, from, AT_FDCWD, to, 0) == 0 ? 0 : -1;
}

static sigset_t stop_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

int host_hold_stop_signals(sigset_t *before) {
    if (host_call("hold", "")) return -1;
    sigset_t set = stop_signals();
    return sigprocmask(SIG_BLOCK, &set, before) == 0 ? 0 : -1;
}

void host_release_stop_signals(const sigset_t *before) {
    // Counted so that a trace shows where the held stretch ends; a failure
    // to release changes nothing on disk.
    if (host_call("release", "")) return;
    // Setting the whole earlier mask, rather than unblocking the three signals, keeps one blocked
    // that was blocked before the hold.
    sigprocmask(SIG_SETMASK, before, nullptr);
}

bool host_process_gone(long pid) {
    char name[24];
    snprintf(name, sizeof name, "%ld", pid);
    if (host_call("process", name)) return false;
    // kill takes 0 and negative numbers for process groups, hence pid > 0. A process of another
    // user fails with EPERM, so it counts as present.
    return pid > 0 && kill((pid_t)pid, 0) != 0 && errno == ESRCH;
}
