#include "bigfile/pack/output.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "set/layout_format.h"
#include "set/paths.h"
#include "bigfile/out_of_memory.h"
#include "bigfile/pack/kept_aside.h"
#include "bigfile/pack/names.h"
#include "host/host.h"
#include "host/host_identity.h"
#include "host/host_lock.h"
#include "host/host_paths.h"
#include "host/host_tree.h"
#include "host/process.h"
#include "host/stop_signals.h"
#include "bigfile/report.h"

// Host paths of the temporary big files; filled before the count grows, so
// that the signal handler only ever sees whole names. They are at file
// scope because the handler can reach nothing else.
static char *temp_paths[LAYOUT_MAX_BIG_FILES];
static volatile sig_atomic_t temp_count;
// The locks' files, set before the locks are taken and cleared before
// they are let go: removed while held, they hold nobody off once the
// process has ended.
static char *lock_paths[2];
static volatile sig_atomic_t locks_held;

// The temporaries and the locks' files, as a process that ends next
// leaves nothing of its own.
static void remove_run_files_now() {
    for (int i = 0; i < temp_count; ++i) host_delete_in_signal(temp_paths[i]);
    for (int i = 0; i < locks_held; ++i) host_delete_in_signal(lock_paths[i]);
}

static void remove_temporaries_on_signal(int sig) {
    remove_run_files_now();
    host_end_by_signal(sig);
}

static std::string listed_dir(const pack_output *o) { return o->dir.empty() ? "." : o->dir; }

std::string output_shown_dir(const pack_output *o) {
    return o->dir.size() > 1 ? o->dir.substr(0, o->dir.size() - 1) : listed_dir(o);
}

// Files of runs that were killed outright (kill -9, a crash): their run's
// lock is free, so nothing else will ever remove them. Whether a process
// of that number lives says nothing where processes of other namespaces or
// machines share the directory; the lock does. Files of this run's own
// number are a killed run's too once this run holds its lock (a live one
// of that number would hold it), and this run has made none yet: left,
// they would stand at the names of its temporaries (in a container every
// run may have the same number).
static void remove_stale_files(const pack_output *o, const std::vector<std::string> &names) {
    std::map<long, std::vector<std::string>> by_run;
    for (const std::string &name : names) {
        long pid = owner_pid(name);
        if (pid > 0 && (pid != host_process_id() || o->run_lock)) by_run[pid].push_back(name);
    }
    for (const auto &[pid, owned] : by_run) {
        std::string lock_path = o->dir + run_lock_name(pid);
        host_lock *lock = nullptr;
        if (pid != host_process_id() && host_take_lock(lock_path.c_str(), false, &lock) != HOST_LOCK_TAKEN)
            continue;  // alive, or untold
        for (const std::string &name : owned) {
            std::string path = o->dir + name;
            if (name != run_lock_name(pid) && host_stat(path.c_str()).kind == HOST_KIND_FILE)
                host_delete(nullptr, path.c_str());
        }
        host_drop_lock(lock);
    }
}

// What a lock of the run is for, in its messages.
struct lock_use {
    std::string name;       // the lock file's
    std::string busy;       // why the run cannot go on while another holds it
    std::string unlocked;   // what could not be locked (its file's name means nothing to the user)
};

// Takes one of the run's locks, its file named for the signal's handler
// first; false with *error. In a directory where nothing of ours can be
// made the run goes on without it: no set can be written there either, and
// the first file it makes says why.
static bool take(pack_output *o, const lock_use &use, bool wait, host_lock **lock, failure *error) {
    std::string path = o->dir + use.name;
    free(lock_paths[locks_held]);
    lock_paths[locks_held] = strdup(path.c_str());
    host_lock_result r = host_take_lock(path.c_str(), wait, lock);
    if (r == HOST_LOCK_TAKEN) {
        locks_held = locks_held + 1;
        return true;
    }
    if (r == HOST_LOCK_BUSY) {
        *error = refused(use.busy);
        return false;
    }
    *error = failed_call("cannot lock", use.unlocked);
    return (error->code == EACCES || error->code == EPERM || error->code == EROFS) &&
           host_stat(path.c_str()).kind == HOST_KIND_MISSING;
}

// Under the set's lock: stale files removed, then the set's names checked.
static bool check_directory(pack_output *o, const std::string &base, bool replace, failure *error) {
    std::vector<std::string> names;
    if (host_list_directory(listed_dir(o).c_str(), &names) != 0) {
        *error = failed_call("cannot read directory", output_shown_dir(o));
        out_of_memory_if(error->code);
        return false;
    }
    // Before the killed run's temporaries go: they tell how far its swap went.
    if (replace) tell_kept_aside(nullptr, o->dir, base, names);
    remove_stale_files(o, names);
    // A replacement keeps the old big files aside under names of this run's
    // number: one that a killed run of that number kept there is the only
    // copy of an older big file, which the swap must not take.
    for (const std::string &name : names)
        if (replace && aside_pid(name) == host_process_id()) {
            *error = refused(o->dir + name + " keeps the old " +
                             big_file_name(base, std::stoi(name.substr(name.size() - 7, 3))) +
                             " of a run that was killed while it replaced the set: move it away first");
            return false;
        }
    for (const std::string &name : names)
        if (pack_owns_name(base, name)) {
            host_info info = host_stat((o->dir + name).c_str());
            if (info.kind == HOST_KIND_FILE) o->own_files.push_back({info.device, info.inode});
        }
    if (!replace && name_match(names, big_file_name(base, 0))) {
        *error = refused(o->dir + big_file_name(base, 0) + " exists (use --force to replace the set)");
        return false;
    }
    if (replace) {
        // Found now, before any work: the swap checks again.
        std::string spelling = set_spelling(names, base);
        for (int i = 0; i < LAYOUT_MAX_BIG_FILES; ++i) {
            std::string path = o->dir + big_file_name(spelling, i);
            host_kind kind = host_stat(path.c_str()).kind;
            if (kind == HOST_KIND_MISSING || kind == HOST_KIND_UNKNOWN) break;  // the swap tells
            if (kind == HOST_KIND_DIRECTORY) {
                *error = refused(path + " is a directory (not replaced)");
                return false;
            }
        }
    }
    return true;
}

void output_release(pack_output *o) {
    // The signal's handler forgets them first: it must never remove a
    // lock file once another run may hold it.
    locks_held = 0;
    host_drop_lock(o->run_lock);
    host_drop_lock(o->set_lock);
    o->run_lock = o->set_lock = nullptr;
}

// Both locks of the run, the set's first: a run of another number that
// waits for the set has no files here yet.
static bool take_locks(pack_output *o, bool wait, failure *error) {
    std::string shown = printable(output_shown_dir(o));
    // The lock tells that a run holds it, not which command: pack and every
    // change of a set take the same one.
    const lock_use set = {set_lock_name(o->base), "another run is packing or changing " + printable(o->base) + " in " + shown,
                          "the set " + printable(o->dir + o->base)};
    if (!take(o, set, wait, &o->set_lock, error)) return false;
    long pid = host_process_id();
    const lock_use run = {run_lock_name(pid),
                          "another process numbered " + std::to_string(pid) + " is packing or changing a set in " + shown,
                          "this run's files in " + shown};
    if (take(o, run, false, &o->run_lock, error)) return true;
    output_release(o);
    return false;
}

bool output_locate(pack_output *o, const std::string &dir, const std::string &base, failure *error) {
    *o = pack_output{};
    o->dir = host_join_path(dir, "");
    o->base = base;
    host_info info = host_stat(listed_dir(o).c_str(), true);
    if (info.kind != HOST_KIND_DIRECTORY) {
        std::string shown = output_shown_dir(o);
        bool looked = info.kind != HOST_KIND_MISSING && info.kind != HOST_KIND_UNKNOWN;
        *error = looked ? failure{"cannot write the set into", shown, ENOTDIR}
                        : failed_call("cannot write the set into", shown);
        return false;
    }
    o->device = info.device;
    o->inode = info.inode;
    return true;
}

bool output_prepare(pack_output *o, const std::string &dir, const std::string &base, bool replace, bool wait,
                    failure *error) {
    temp_count = 0;
    locks_held = 0;
    if (!output_locate(o, dir, base, error)) return false;
    o->replacing = replace;
    host_catch_stop_signals(remove_temporaries_on_signal);
    out_of_memory_also_remove(remove_run_files_now);
    if (!take_locks(o, wait, error)) return false;
    // What follows is checked under the lock, and so holds until the set
    // is put in place, but for what is not a pack of this set.
    if (!check_directory(o, base, replace, error)) {
        output_release(o);
        return false;
    }
    return true;
}

bool output_leaves_out(void *ctx, uint64_t device, uint64_t inode, const std::string &name) {
    const pack_output *o = static_cast<const pack_output *>(ctx);
    return device == o->device && inode == o->inode && pack_owns_name(o->base, name);
}

bool output_owns_path(const pack_output *o, const std::string &path) {
    host_path_parts parts = host_split_path(path);
    host_info dir = host_stat(parts.directory.empty() ? "." : parts.directory.c_str(), true);
    return dir.kind == HOST_KIND_DIRECTORY && dir.device == o->device && dir.inode == o->inode &&
           pack_owns_name(o->base, parts.last);
}

bool output_leaves_out_file(void *ctx, uint64_t device, uint64_t inode) {
    const pack_output *o = static_cast<const pack_output *>(ctx);
    for (const auto &[d, i] : o->own_files)
        if (d == device && i == inode) return true;
    return false;
}

bool output_close_current(pack_output *o) {
    if (!o->current) return true;
    host_file *f = o->current;
    o->current = nullptr;
    // A full disk may show only at the flush or the close.
    std::string shown = o->dir + big_file_name(o->base, temp_count - 1);
    bool flushed = host_flush(f) == 0;
    if (!flushed) o->failed = failed_call("write error in", shown);
    bool closed = host_close(f) == 0;
    if (flushed && !closed) o->failed = failed_call("write error in", shown);
    return flushed && closed;
}

bool output_start(void *ctx, int index) {
    pack_output *o = static_cast<pack_output *>(ctx);
    if (!output_close_current(o)) return false;
    std::string name = temporary_name(host_process_id(), index);
    std::string path = o->dir + name;
    free(temp_paths[index]);
    temp_paths[index] = strdup(path.c_str());
    // Counted once made, so that a signal never removes a file of that name
    // that is not ours; one made just before a signal is stale from then on.
    o->current = host_create_by_path(path.c_str());
    if (!o->current) {
        // Named as the big file it was to become: the temporary's name means
        // nothing to the user.
        o->failed = failed_call("cannot create", o->dir + big_file_name(o->base, index));
        return false;
    }
    temp_count = index + 1;
    return true;
}

bool output_write(void *ctx, const unsigned char *data, size_t size) {
    pack_output *o = static_cast<pack_output *>(ctx);
    o->written += size;
    if (host_write(data, size, o->current) == size) return true;
    o->failed = failed_call("write error in", o->dir + big_file_name(o->base, temp_count - 1));
    return false;
}

const char *output_temporary(int index) { return temp_paths[index]; }
void output_temporaries_gone() { temp_count = 0; }

void output_abandon(pack_output *o) {
    if (o->current) host_close(o->current);
    o->current = nullptr;
    for (int i = 0; i < temp_count; ++i) host_delete(nullptr, temp_paths[i]);
    temp_count = 0;
}
