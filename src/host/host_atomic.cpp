#include "host/host_atomic.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>

#include "host/dos_tree.h"
#include "host/fault.h"
#include "host/host.h"
#include "host/listings.h"
#include "host/pending_slots.h"
#include "host/process.h"
#include "host/reserved_names.h"
#include "host/stream.h"
#include "host/system.h"
#include "host/walked.h"

// Creates and renames in one directory wait for each other in the system,
// which spins while they do: two at a time go there, the others sleep. A
// directory has two places in the tree's table; the turn taken is held.
static std::mutex *take_turn(const host_pending *p) {
    std::mutex *turns = p->tree->directory_turns;
    const size_t n = sizeof p->tree->directory_turns / sizeof *turns;
    size_t at = (reinterpret_cast<uintptr_t>(p->dir) / alignof(std::max_align_t)) % n;
    if (turns[at].try_lock()) return &turns[at];
    std::mutex *other = &turns[(at + n / 2) % n];
    other->lock();
    return other;
}

static void temp_name(const dos_tree *tree, char (&name)[sizeof host_pending::temp_name], long pid,
                      unsigned long n) {
    snprintf(name, sizeof name, "%s%ld-%lu.part", tree->tool.temporary_prefix.c_str(), pid, n);
}

host_file *host_create_pending_dos(dos_tree *tree, const char *dos_path, host_pending *p) {
    p->tree = tree;
    p->final_path = host_map_dos_path(tree, dos_path);
    p->temp_name[0] = '\0';
    p->file = nullptr;
    // Many files go to one directory: it is walked to once, and the
    // directory stays the layer's (see walked.h).
    p->dir = host_walked_parent(tree, p->final_path, &p->final_name);
    std::string dir_path = p->final_path.substr(0, p->final_path.size() - p->final_name.size());
    // The trace names the temporary the first try takes.
    char first[sizeof p->temp_name];
    long pid = host_process_id();
    temp_name(tree, first, pid, tree->temporaries_made.load());
    p->temp_path = dir_path + first;
    if (host_call("open", p->temp_path.c_str())) {
        p->dir = nullptr;
        errno = EIO;
        return nullptr;
    }
    if (!p->dir) return nullptr;
    if (int reserved = host_name_fault_error(host_reserved_dos_name(tree, dos_path))) {
        p->dir = nullptr;
        errno = reserved;
        return nullptr;
    }
    if (p->final_name.empty() || p->final_name == "." || p->final_name == "..") {
        p->dir = nullptr;
        errno = EISDIR;
        return nullptr;
    }
    p->slot = host_claim_slot(p);
    if (p->slot < 0) {
        p->dir = nullptr;
        errno = EINTR;
        return nullptr;
    }
    host_native file;
    host_facts facts;
    int r = -1;
    // A name left by someone else is never taken over: the next one is tried.
    std::mutex *turn = take_turn(p);
    for (int tries = 0; r != 0 && tries < 100; ++tries) {
        temp_name(tree, p->temp_name, pid, tree->temporaries_made++);
        r = host_sys_open_at(p->dir, p->temp_name, HOST_OPEN_WRITE | HOST_OPEN_NEW | HOST_OPEN_PRIVATE | HOST_OPEN_UNNAMED,
                             &file, &facts);
        if (r != 0 && errno != EEXIST) break;
    }
    turn->unlock();
    if (r != 0) {
        int error = errno;
        p->temp_name[0] = '\0';
        host_release_slot_unused(p);
        p->dir = nullptr;
        errno = error;
        return nullptr;
    }
    host_slot_holds(p);
    p->temp_path = dir_path + p->temp_name;
    p->file = host_sys_stream(file, "wb", false, facts);
    if (!p->file) {
        host_sys_unlink_at(p->dir, p->temp_name);
        host_free_slot(p);
        p->temp_name[0] = '\0';
        p->dir = nullptr;
        errno = EIO;
    }
    return p->file;
}

// After a failed commit: the caller reads why the commit failed, not
// what the clean-up met.
static void abandon_keeping_errno(host_pending *p) {
    int error = errno;
    host_abandon_pending(p);
    errno = error;
}

host_commit_result host_commit_pending(host_pending *p, bool replace) {
    host_file *f = p->file;
    p->file = nullptr;
    bool moded = host_sys_give_new_file_mode(f) == 0;
    if (host_close(f) != 0 || !moded) {
        abandon_keeping_errno(p);
        return HOST_COMMIT_WRITE_FAILED;
    }
    bool renamed = !host_call("rename", p->final_path.c_str());
    if (renamed) {
        std::mutex *turn = take_turn(p);
        renamed = host_sys_rename_at(p->dir, p->temp_name, p->final_name.c_str(), replace) == 0;
        turn->unlock();
    }
    if (!renamed) {
        abandon_keeping_errno(p);
        return HOST_COMMIT_RENAME_FAILED;
    }
    host_free_slot(p);
    host_note_created(p->tree, p->final_path);
    p->temp_name[0] = '\0';
    p->dir = nullptr;
    return HOST_COMMITTED;
}

int host_abandon_pending(host_pending *p) {
    if (p->file) host_close(p->file);  // what it held is dropped: the result says nothing
    p->file = nullptr;
    int r = 0;
    if (p->temp_name[0])
        r = host_call("delete", p->temp_path.c_str()) || host_sys_unlink_at(p->dir, p->temp_name) != 0 ? -1 : 0;
    host_free_slot(p);
    p->temp_name[0] = '\0';
    p->dir = nullptr;
    return r;
}

void host_abandon_pending_in_signal(const host_pending *p) {
    if (p->temp_name[0] && p->dir) host_sys_unlink_at_in_signal(p->dir, p->temp_name);
}
