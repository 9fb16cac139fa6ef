// Files read at given offsets, by any thread at once: workers read their
// own entries' data from the big files while the walk reads on. Each call
// is counted by the failure switch.
#include <cerrno>

#include "host/error_text.h"
#include "host/fault.h"
#include "host/held_directory.h"
#include "host/host.h"
#include "host/open_regular.h"
#include "host/system.h"

struct host_reader {
    host_native file;
    bool failed;
};

// The reader of `name` in `dir` (a host path used as it is without one).
static host_reader *open_reader(const host_dir *dir, const char *name, const host_identity *expect) {
    host_native file;
    host_facts facts;
    if (host_open_regular_counted(dir, name, &file, &facts) != 0) return nullptr;
    // A file swapped in under the name since the caller found it is not
    // the one meant.
    if (expect && (facts.id.device != expect->device || facts.id.inode != expect->inode)) {
        host_sys_close(file);
        errno = HOST_ERROR_REPLACED;
        return nullptr;
    }
    return new host_reader{file, false};
}

host_reader *host_open_reader(const char *host_path, const host_identity *expect) {
    return open_reader(nullptr, host_path, expect);
}

host_reader *host_open_reader_held(const host_dir *dir, const char *name, const host_identity *expect) {
    return open_reader(dir, name, expect);
}

size_t host_read_at(host_reader *r, uint64_t offset, void *buffer, size_t size) {
    if (host_call("read", "")) {
        r->failed = true;
        return 0;
    }
    char *out = static_cast<char *>(buffer);
    size_t got = 0;
    while (got < size) {
        long long n = host_sys_read_at(r->file, offset + got, out + got, size - got);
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
    host_sys_close(r->file);
    delete r;
}
