// Files read at given offsets, by any thread at once: workers read their
// own entries' data from the big files while the walk reads on. Each call
// is counted by the failure switch.
#include <cerrno>

#include "host/fault.h"
#include "host/host.h"
#include "host/windows/handles.h"

struct host_reader {
    HANDLE h;
    bool failed;
};

host_reader *host_open_reader(const char *host_path, const host_identity *expect) {
    if (host_call("open", host_path)) {
        errno = EIO;
        return nullptr;
    }
    HANDLE h = host_create_file(host_path, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    host_handle_info facts;
    int error = 0;
    if (!host_handle_facts(h, &facts)) error = errno;
    else if (!facts.regular()) error = facts.directory() ? EISDIR : ENXIO;
    // A file swapped in under the name since the caller found it is not
    // the one meant.
    else if (expect && (facts.id().device != expect->device || facts.id().inode != expect->inode)) error = EEXIST;  // Windows has no ESTALE
    if (error) {
        CloseHandle(h);
        errno = error;
        return nullptr;
    }
    return new host_reader{h, false};
}

size_t host_read_at(host_reader *r, uint64_t offset, void *buffer, size_t size) {
    if (host_call("read", "")) {
        r->failed = true;
        return 0;
    }
    char *out = static_cast<char *>(buffer);
    size_t got = 0;
    while (got < size) {
        // The offset goes with each read, so threads do not share a position.
        OVERLAPPED at = {};
        uint64_t from = offset + got;
        at.Offset = (DWORD)from;
        at.OffsetHigh = (DWORD)(from >> 32);
        DWORD chunk = size - got > 0x40000000 ? 0x40000000 : (DWORD)(size - got), n = 0;
        if (!ReadFile(r->h, out + got, chunk, &n, &at)) {
            if (GetLastError() != ERROR_HANDLE_EOF) r->failed = true;
            break;
        }
        if (n == 0) break;  // the end of the file
        got += n;
    }
    return got;
}

bool host_reader_failed(const host_reader *r) { return r->failed; }

void host_close_reader(host_reader *r) {
    if (!r) return;
    host_call("close", "");  // read only: the result says nothing
    CloseHandle(r->h);
    delete r;
}
