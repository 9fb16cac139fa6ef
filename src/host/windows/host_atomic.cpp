#include "host/host_atomic.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "host/fault.h"
#include "host/host.h"
#include "host/host_tree.h"
#include "host/listings.h"
#include "host/pending_slots.h"
#include "host/process.h"
#include "host/stream.h"
#include "host/windows/handles.h"

// On Windows p->dir only tells whether the destination's directory was
// reached (0) or not (-1): its levels stay held (see handles.h), and the
// temporary is named by its path.

static std::atomic<unsigned long> made{0};

host_file *host_create_pending_dos(const char *dos_path, host_pending *p) {
    p->final_path = host_map_dos_path(dos_path);
    p->temp_name[0] = '\0';
    p->file = nullptr;
    p->dir = host_hold_parent(p->final_path, &p->final_name) == 0 ? 0 : -1;
    std::string dir_path = p->final_path.substr(0, p->final_path.size() - p->final_name.size());
    // The trace names the temporary the first try takes.
    char first[sizeof p->temp_name];
    snprintf(first, sizeof first, ".bigfile-%ld-%lu.part", host_process_id(), made.load());
    p->temp_path = dir_path + first;
    if (host_call("open", p->temp_path.c_str())) {
        p->dir = -1;
        errno = EIO;
        return nullptr;
    }
    if (p->dir < 0) return nullptr;
    if (p->final_name.empty() || p->final_name == "." || p->final_name == "..") {
        p->dir = -1;
        errno = EISDIR;
        return nullptr;
    }
    p->slot = host_claim_slot(p);
    if (p->slot < 0) {
        p->dir = -1;
        errno = EINTR;
        return nullptr;
    }
    HANDLE h = INVALID_HANDLE_VALUE;
    // A name left by someone else is never taken over: the next one is tried.
    for (int tries = 0; h == INVALID_HANDLE_VALUE && tries < 100; ++tries) {
        snprintf(p->temp_name, sizeof p->temp_name, ".bigfile-%ld-%lu.part", host_process_id(), made++);
        p->temp_path = dir_path + p->temp_name;
        h = host_create_file(p->temp_path, GENERIC_WRITE, CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT);
        if (h == INVALID_HANDLE_VALUE && errno != EEXIST) break;
    }
    if (h == INVALID_HANDLE_VALUE) {
        int error = errno;
        p->temp_name[0] = '\0';
        host_release_slot_unused(p);
        p->dir = -1;
        errno = error;
        return nullptr;
    }
    host_slot_holds(p);
    p->file = host_stream_on_handle(h, "wb", false);
    if (!p->file) {
        host_delete_in_signal(p->temp_path.c_str());
        host_free_slot(p);
        p->temp_name[0] = '\0';
        p->dir = -1;
        errno = EIO;
    }
    return p->file;
}

static bool rename_into_place(host_pending *p, bool replace) {
    std::wstring from, to;
    if (!host_wide_path(p->temp_path, &from) || !host_wide_path(p->final_path, &to)) return false;
    // Without MOVEFILE_REPLACE_EXISTING a name that appeared meanwhile is
    // never replaced; with it, a reparse point there is replaced itself.
    return MoveFileExW(from.c_str(), to.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0) != 0 ||
           host_fail_with_last_error() == 0;
}

host_commit_result host_commit_pending(host_pending *p, bool replace) {
    host_file *f = p->file;
    p->file = nullptr;
    if (host_close(f) != 0) {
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
    p->dir = -1;
    return HOST_COMMITTED;
}

int host_abandon_pending(host_pending *p) {
    if (p->file) host_close(p->file);  // what it held is dropped: the result says nothing
    p->file = nullptr;
    int r = 0;
    if (p->temp_name[0]) {
        std::wstring wide;
        r = host_call("delete", p->temp_path.c_str()) || !host_wide_path(p->temp_path, &wide) ||
                    !DeleteFileW(wide.c_str())
                ? -1
                : 0;
    }
    host_free_slot(p);
    p->temp_name[0] = '\0';
    p->dir = -1;
    return r;
}

void host_abandon_pending_in_signal(const host_pending *p) {
    if (p->temp_name[0] && p->dir >= 0) host_delete_in_signal(p->temp_path.c_str());
}
