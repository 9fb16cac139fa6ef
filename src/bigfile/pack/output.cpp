#include "bigfile/pack/output.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "set/layout_format.h"
#include "set/paths.h"
#include "bigfile/out_of_memory.h"
#include "bigfile/pack/names.h"
#include "host/host.h"
#include "host/host_identity.h"
#include "host/host_paths.h"
#include "host/host_tree.h"
#include "host/process.h"
#include "host/stop_signals.h"

// Host paths of the temporary big files; filled before the count grows, so
// that the signal handler only ever sees whole names. They are at file
// scope because the handler can reach nothing else.
static char *temp_paths[LAYOUT_MAX_BIG_FILES];
static volatile sig_atomic_t temp_count;

static void remove_temporaries_now() {
    for (int i = 0; i < temp_count; ++i) host_delete_in_signal(temp_paths[i]);
}

static void remove_temporaries_on_signal(int sig) {
    remove_temporaries_now();
    host_end_by_signal(sig);
}

static std::string listed_dir(const pack_output *o) { return o->dir.empty() ? "." : o->dir; }

std::string output_shown_dir(const pack_output *o) {
    return o->dir.size() > 1 ? o->dir.substr(0, o->dir.size() - 1) : listed_dir(o);
}

// Temporaries of a run that was killed outright (kill -9, a crash): their
// process is gone, so nothing else will ever remove them.
static void remove_stale_temporaries(const pack_output *o, const std::vector<std::string> &names) {
    for (const std::string &name : names) {
        long pid = temporary_pid(name);
        if (pid <= 0 || pid == host_process_id()) continue;
        std::string path = o->dir + name;
        if (host_stat(path.c_str()).kind == HOST_KIND_FILE && host_process_gone(pid))
            host_delete(nullptr, path.c_str());
    }
}

bool output_prepare(pack_output *o, const std::string &dir, const std::string &base, bool replace,
                    failure *error) {
    *o = pack_output{};
    o->dir = host_join_path(dir, "");
    o->base = base;
    o->replacing = replace;
    temp_count = 0;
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
    std::vector<std::string> names;
    if (host_list_directory(listed_dir(o).c_str(), &names) != 0) {
        *error = failed_call("cannot read directory", output_shown_dir(o));
        return false;
    }
    remove_stale_temporaries(o, names);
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
    host_catch_stop_signals(remove_temporaries_on_signal);
    out_of_memory_also_remove(remove_temporaries_now);
    return true;
}

bool output_leaves_out(void *ctx, uint64_t device, uint64_t inode, const std::string &name) {
    const pack_output *o = static_cast<const pack_output *>(ctx);
    return device == o->device && inode == o->inode && pack_owns_name(o->base, name);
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
