// Files read at given offsets, by any thread at once: workers read their
// own entries' data from the big files while the walk reads on. Each call
// is counted by the failure switch.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/posix/beneath.h"
#include "host/fault.h"
#include "host/host.h"

struct host_reader {
    int fd;
    bool failed;
};

host_reader *host_open_reader(const char *host_path, const host_identity *expect) {
    if (host_call("open", host_path)) {
        errno = EIO;
        return nullptr;
    }
    int fd = host_open_regular(host_path, O_RDONLY);
    if (fd < 0) return nullptr;
    struct stat st;
    // A file swapped in under the name since the caller found it is not
    // the one meant.
    if (expect && (fstat(fd, &st) != 0 || (uint64_t)st.st_dev != expect->device || (uint64_t)st.st_ino != expect->inode)) {
        close(fd);
        errno = ESTALE;
        return nullptr;
    }
    return new host_reader{fd, false};
}

size_t host_read_at(host_reader *r, uint64_t offset, void *buffer, size_t size) {
    if (host_call("read", "")) {
        r->failed = true;
        return 0;
    }
    char *out = static_cast<char *>(buffer);
    size_t got = 0;
    while (got < size) {
        ssize_t n = pread(r->fd, out + got, size - got, (off_t)(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r->failed = true;
            break;
        }
        if (n == 0) break;  // the end of the file
        got += (size_t)n;
    }
    return got;
}

bool host_reader_failed(const host_reader *r) { return r->failed; }

void host_close_reader(host_reader *r) {
    if (!r) return;
    host_call("close", "");  // read only: the result says nothing
    close(r->fd);
    delete r;
}
