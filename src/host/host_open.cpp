// Opening streams: the set's files for reading, destinations for writing,
// the temporary working file. Each open is one call of the failure switch.
#include <cerrno>
#include <string>

#include "host/dos_tree.h"
#include "host/fault.h"
#include "host/listings.h"
#include "host/open_regular.h"
#include "host/reserved_names.h"
#include "host/stream.h"
#include "host/system.h"
#include "host/walked.h"

static bool same(const host_identity &a, const host_identity &b) {
    return a.device == b.device && a.inode == b.inode;
}

// A file no write through the tree may reach.
static bool kept(dos_tree *tree, const host_identity &id) {
    std::lock_guard<std::mutex> hold(tree->protected_lock);
    for (const host_identity &k : tree->protected_files)
        if (same(id, k)) return true;
    return false;
}

static int failed(int error) {
    errno = error;
    return -1;
}

static int closed_with(host_native file, int error) {
    host_sys_close(file);
    return failed(error);
}

// Where a signal's handler finds the file being written.
static int note_written(host_dir *dir, const std::string &name, host_written *written) {
    if (written && name.size() < sizeof written->name) {
        written->dir = dir;
        name.copy(written->name, name.size());
        written->name[name.size()] = '\0';
    }
    return 0;
}

// A regular file of one link at the host path, its directory reached
// without a link at any level: made anew when a link or a file of several
// links stands there, emptied when it is ours alone; anything else refused.
static int open_for_writing(dos_tree *tree, const std::string &path, host_native *file, host_facts *facts,
                            host_written *written) {
    std::string name;
    host_dir *dir = host_walked_parent(tree, path, &name);
    if (!dir) return -1;
    if (written) *written = host_written{};
    if (name.empty() || name == "." || name == "..") return failed(EISDIR);
    // Where nothing stands, the file is made exclusively, and what it is is
    // known. Else what stands there is looked at, and a failure is the one
    // of the steps below, whatever the exclusive create met.
    if (host_sys_open_at(dir, name.c_str(), HOST_OPEN_WRITE | HOST_OPEN_NEW | HOST_OPEN_UNNAMED, file, facts) == 0)
        return note_written(dir, name, written);
    host_facts there, target;
    bool existed = host_sys_stat_at(dir, name.c_str(), false, &there) == 0;
    if (existed) {
        bool reaches = host_sys_stat_at(dir, name.c_str(), true, &target) == 0;
        if ((reaches && kept(tree, target.id)) || kept(tree, there.id)) return failed(EEXIST);
        if (there.kind == HOST_KIND_DIRECTORY) return failed(EISDIR);
        if (there.kind != HOST_KIND_SYMLINK && there.kind != HOST_KIND_FILE) return failed(EEXIST);
        // Writing through a link would change a file outside the tree, or
        // one the set does not name: the link goes, its target stays.
        if ((there.kind == HOST_KIND_SYMLINK || there.links > 1) && host_sys_unlink_at(dir, name.c_str()) != 0)
            return -1;
    }
    if (host_sys_open_at(dir, name.c_str(), HOST_OPEN_WRITE | HOST_OPEN_CREATE, file, facts) != 0) return -1;
    // Whatever was swapped in since the test is refused rather than written.
    // A file this open made is empty already; one that was there is emptied
    // even when empty, so that its times say it was written.
    if (facts->kind != HOST_KIND_FILE || facts->links != 1 || kept(tree, facts->id) ||
        ((existed || facts->size != 0) && host_sys_truncate(*file) != 0))
        return closed_with(*file, EEXIST);
    facts->size = 0;
    return note_written(dir, name, written);
}

void host_delete_written_in_signal(const host_written *written) {
    if (written->dir && written->name[0]) host_sys_unlink_at_in_signal(written->dir, written->name);
}

host_file *host_open_dos(dos_tree *tree, const char *dos_path, const char *mode, std::string *opened,
                         host_written *written) {
    std::string path = host_map_dos_path(tree, dos_path);
    if (host_call("open", path.c_str())) {
        errno = EIO;
        return nullptr;
    }
    bool writing = mode[0] == 'w';
    // A device or a stream would be written instead of a file of the name.
    if (int reserved = writing ? host_name_fault_error(host_reserved_dos_name(tree, dos_path)) : 0) {
        errno = reserved;
        return nullptr;
    }
    host_native file;
    host_facts facts;
    int r = writing ? open_for_writing(tree, path, &file, &facts, written)
                    : host_open_regular(path.c_str(), true, &file, &facts);
    if (r != 0) return nullptr;
    host_file *f = host_sys_stream(file, writing ? "wb" : "rb", false, facts);
    if (f && writing) host_note_created(tree, path);
    if (f && opened) *opened = path;
    return f;
}

// A later open of a private file the host holds: the name must still reach
// the file made, a regular file; it is then read or written through what is
// held, so nothing swapped in since the test is reached.
static host_file *reopen_held(const char *host_name, bool writing, const host_private_file *p) {
    host_facts facts;
    if (host_sys_stat_at(nullptr, host_name, false, &facts) != 0) return nullptr;
    if (facts.kind != HOST_KIND_FILE || !same(facts.id, p->id)) {
        errno = EEXIST;
        return nullptr;
    }
    host_file *f = host_sys_held_stream(p->held, writing ? "wb" : "rb", writing, facts);
    if (f && !writing) f->left = (long long)facts.size;
    return f;
}

host_file *host_open_private(const char *host_name, const char *mode, host_private_file *p) {
    if (host_call("open", host_name)) {
        errno = EIO;
        return nullptr;
    }
    bool writing = mode[0] == 'w';
    if (p->made && p->held >= 0) return reopen_held(host_name, writing, p);
    // Never through a link, and never waiting on a FIFO planted there; the
    // first open creates the file exclusively, readable by us alone.
    bool making = !p->made && writing;
    int how = writing ? HOST_OPEN_WRITE : HOST_OPEN_READ;
    if (making) how |= HOST_OPEN_NEW | HOST_OPEN_PRIVATE | (host_sys_holds_private ? HOST_OPEN_READ_TOO : 0);
    host_native file;
    host_facts facts;
    if (host_sys_open_at(nullptr, host_name, how, &file, &facts) != 0) return nullptr;
    if (facts.kind != HOST_KIND_FILE || (p->made && !same(facts.id, p->id))) {
        // Someone replaced the file we made: never write through their entry.
        closed_with(file, EEXIST);
        return nullptr;
    }
    if (making && host_sys_holds_private) {
        host_file *f = host_sys_held_stream(file, "wb", true, facts);
        if (!f) {
            host_sys_close(file);
            return nullptr;
        }
        *p = host_private_file{true, facts.id, file};
        return f;
    }
    // The file is rewritten from its start and cut where the writing ends
    // when it is closed, rather than emptied now: emptying a file and
    // writing it again makes some file systems force it to disk at every
    // close, which for a set of many small entries costs more than all the
    // decoding.
    host_file *f = host_sys_stream(file, writing ? "wb" : "rb", writing, facts);
    // Written by this run alone, and cut where its writing ended: what is
    // there is all there is to read.
    if (f && !writing) f->left = (long long)facts.size;
    if (f && making) *p = host_private_file{true, facts.id, -1};
    return f;
}

void host_release_private(host_private_file *p) {
    if (p->held >= 0) host_sys_close(p->held);
    p->held = -1;
}

host_identity host_identity_of(const host_file *f) { return f->id; }
