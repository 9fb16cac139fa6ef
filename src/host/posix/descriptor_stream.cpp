// The C library's streams over our descriptors, made as a stream of our own
// (fopencookie) where the library offers one: fdopen asks the system for the
// descriptor's flags at every open, which the open that made it decided, and
// a run of many small files paid that call on every one.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/posix/features.h"
#include "host/stream.h"
#include "host/system.h"

#if HOST_HAVE_FOPENCOOKIE
const bool host_sys_holds_private = true;

namespace {

// A descriptor the stream owns reads and writes at the descriptor's own
// position; one held for the caller (host_sys_held_stream) at the stream's,
// from the file's start, and stays open when the stream closes.
struct descriptor {
    int fd;
    bool held;
    off_t at;
};

ssize_t read_some(void *cookie, char *buffer, size_t size) {
    auto *d = static_cast<descriptor *>(cookie);
    for (;;) {
        ssize_t n = d->held ? pread(d->fd, buffer, size, d->at) : read(d->fd, buffer, size);
        if (n >= 0) {
            d->at += n;
            return n;
        }
        if (errno != EINTR) return -1;
    }
}

// The library takes a short count for a failure, so the whole is written.
ssize_t write_all(void *cookie, const char *buffer, size_t size) {
    auto *d = static_cast<descriptor *>(cookie);
    size_t done = 0;
    while (done < size) {
        ssize_t n = d->held ? pwrite(d->fd, buffer + done, size - done, d->at) : write(d->fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return done > 0 ? (ssize_t)done : -1;
        done += (size_t)n;
        d->at += n;
    }
    return (ssize_t)done;
}

int seek(void *cookie, off64_t *offset, int whence) {
    auto *d = static_cast<descriptor *>(cookie);
    if (!d->held) {
        off_t at = lseek(d->fd, (off_t)*offset, whence);
        if (at < 0) return -1;
        *offset = at;
        return 0;
    }
    off_t base = d->at;
    if (whence == SEEK_SET) base = 0;
    if (whence == SEEK_END) {
        struct stat st;
        if (fstat(d->fd, &st) != 0) return -1;
        base = st.st_size;
    }
    if (*offset < -base) {
        errno = EINVAL;
        return -1;
    }
    d->at = base + (off_t)*offset;
    *offset = d->at;
    return 0;
}

int close_descriptor(void *cookie) {
    auto *d = static_cast<descriptor *>(cookie);
    int r = d->held ? 0 : close(d->fd);
    delete d;
    return r;
}

host_file *stream_on(host_native file, bool held, const char *mode, bool cut_at_close, const host_facts &facts) {
    auto *d = new descriptor{(int)file, held, 0};
    FILE *stream = fopencookie(d, mode, {read_some, write_all, seek, close_descriptor});
    if (!stream) {
        close_descriptor(d);
        return nullptr;
    }
    return new host_file{stream, false, cut_at_close, facts.id, (long long)facts.size, 0, -1, 0, file};
}

}  // namespace

host_file *host_sys_stream(host_native file, const char *mode, bool cut_at_close, const host_facts &facts) {
    return stream_on(file, false, mode, cut_at_close, facts);
}

host_file *host_sys_held_stream(host_native file, const char *mode, bool cut_at_close, const host_facts &facts) {
    return stream_on(file, true, mode, cut_at_close, facts);
}

#else
// Without a stream of our own: fdopen's, and every open of a private file
// by its name.
const bool host_sys_holds_private = false;

host_file *host_sys_stream(host_native file, const char *mode, bool cut_at_close, const host_facts &facts) {
    FILE *stream = fdopen((int)file, mode);
    if (!stream) {
        close((int)file);
        return nullptr;
    }
    return new host_file{stream, false, cut_at_close, facts.id, (long long)facts.size, 0, -1, 0, file};
}

host_file *host_sys_held_stream(host_native, const char *, bool, const host_facts &) {
    errno = ENOSYS;
    return nullptr;
}
#endif
