// Opening streams: the set's files for reading, destinations for writing,
// the temporary working file. Each open is one call of the failure switch.
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <string>

#include "host/fault.h"
#include "host/listings.h"
#include "host/stream.h"
#include "host/windows/handles.h"

// The temporary working file as the first open created it.
static bool temp_known = false;
static host_identity temp_id;

static bool same(const host_identity &a, const host_identity &b) {
    return a.device == b.device && a.inode == b.inode;
}

// A file no write may reach: one of `keep`, or the temporary working file.
static bool kept(const host_identity &id, const host_identity *keep, size_t count) {
    if (temp_known && same(id, temp_id)) return true;
    for (size_t i = 0; i < count; ++i)
        if (same(id, keep[i])) return true;
    return false;
}

static HANDLE failed(int error) {
    errno = error;
    return INVALID_HANDLE_VALUE;
}

static HANDLE closed_with(HANDLE h, int error) {
    CloseHandle(h);
    return failed(error);
}

// A destination opened for writing, emptied: its directory reached without
// a reparse point at any level, a reparse point or a file of several links
// at its name removed first, anything but a regular disk file refused.
static HANDLE open_for_writing(const std::string &path, const host_identity *keep, size_t count) {
    std::string name;
    if (host_hold_parent(path, &name) != 0) return INVALID_HANDLE_VALUE;
    if (name.empty() || name == "." || name == "..") return failed(EISDIR);
    host_handle_info there;
    bool existed = host_path_facts(path, false, &there);
    if (existed) {
        host_handle_info target;
        bool reaches = host_path_facts(path, true, &target);
        if ((reaches && kept(target.id(), keep, count)) || kept(there.id(), keep, count)) return failed(EEXIST);
        if (there.directory() && !there.reparse()) return failed(EISDIR);
        if (!there.reparse() && !there.disk) return failed(EEXIST);
        // Writing through a link would change a file outside the tree, or
        // one the set does not name: the link goes, its target stays.
        if ((there.reparse() || there.info.nNumberOfLinks > 1) && host_remove_entry(path, there) != 0)
            return INVALID_HANDLE_VALUE;
    }
    HANDLE h = host_create_file(path, GENERIC_WRITE, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT);
    if (h == INVALID_HANDLE_VALUE) return h;
    // Whatever was swapped in since the test is refused rather than written.
    host_handle_info now;
    if (!host_handle_facts(h, &now) || !now.regular() || now.info.nNumberOfLinks != 1 || kept(now.id(), keep, count))
        return closed_with(h, EEXIST);
    if (!SetEndOfFile(h)) return closed_with(h, host_errno_of(GetLastError()));
    return h;
}

// A regular disk file opened for reading (reparse points followed).
static HANDLE open_for_reading(const std::string &path) {
    HANDLE h = host_create_file(path, GENERIC_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (h == INVALID_HANDLE_VALUE) return h;
    host_handle_info facts;
    if (!host_handle_facts(h, &facts)) return closed_with(h, errno);
    if (!facts.regular()) return closed_with(h, facts.directory() ? EISDIR : ENXIO);
    return h;
}

static host_file *open_mapped(const char *dos_path, const char *mode, std::string *opened,
                              const host_identity *keep, size_t count) {
    std::string path = host_map_dos_path(dos_path);
    if (host_call("open", path.c_str())) {
        errno = EIO;
        return nullptr;
    }
    bool writing = mode[0] == 'w';
    HANDLE h = writing ? open_for_writing(path, keep, count) : open_for_reading(path);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    host_file *f = host_stream_on_handle(h, writing ? "wb" : "rb", false);
    if (f && writing) {
        f->size_at_open = 0;
        host_note_created(path);
    }
    if (f && opened) *opened = path;
    return f;
}

host_file *host_open_dos(const char *dos_path, const char *mode, std::string *opened) {
    return open_mapped(dos_path, mode, opened, nullptr, 0);
}

host_file *host_create_dos(const char *dos_path, const host_identity *keep, size_t count) {
    return open_mapped(dos_path, "wb", nullptr, keep, count);
}

host_file *host_open_temporary(const char *host_name, const char *mode) {
    if (host_call("open", host_name)) {
        errno = EIO;
        return nullptr;
    }
    bool writing = mode[0] == 'w';
    // Never through a reparse point: the first open creates the file
    // exclusively, every later one must find that same file again.
    DWORD disposition = !temp_known && writing ? CREATE_NEW : OPEN_EXISTING;
    HANDLE h = host_create_file(host_name, writing ? GENERIC_WRITE : GENERIC_READ, disposition,
                                FILE_FLAG_OPEN_REPARSE_POINT);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    host_handle_info facts;
    if (!host_handle_facts(h, &facts) || !facts.regular() || (temp_known && !same(facts.id(), temp_id))) {
        // Someone replaced the file we made: never write through their entry.
        CloseHandle(h);
        errno = EEXIST;
        return nullptr;
    }
    if (!temp_known) {
        temp_known = true;
        temp_id = facts.id();
    }
    // Rewritten from its start and cut where the writing ends when closed,
    // as on POSIX.
    host_file *f = host_stream_on_handle(h, writing ? "wb" : "rb", writing);
    if (f && !writing) f->left = f->size_at_open;
    return f;
}

host_file *host_standard_output() {
    static host_file out;
    if (host_call("open", "-")) return nullptr;
    // Data, written byte for byte: no newline becomes CR LF.
    fflush(stdout);
    if (_setmode(_fileno(stdout), _O_BINARY) < 0) return nullptr;
    host_identity id = {0, 0};  // a console or a pipe is no file of a set
    host_handle_info facts;
    HANDLE h = (HANDLE)_get_osfhandle(_fileno(stdout));
    if (h != INVALID_HANDLE_VALUE && GetFileType(h) == FILE_TYPE_DISK && host_handle_facts(h, &facts)) id = facts.id();
    out = host_file{stdout, false, false, id};
    return &out;
}

host_identity host_identity_of(const host_file *f) { return f->id; }
