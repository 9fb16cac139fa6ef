// The file primitives each platform gives (src/host/posix, src/host/windows):
// calls with no policy of their own, neither counted by the failure switch
// nor remembering anything between calls. What to refuse, what to hold open
// and what to count is decided once, in the shared files of src/host, over
// these. Each gives 0, or -1 with errno, unless it says otherwise.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/host.h"
#include "host/host_tree.h"

// An open file of the platform: a descriptor on POSIX, a handle on Windows.
using host_native = intptr_t;

// The separators of a host path's levels: "/" on POSIX, "/" and "\\" on
// Windows.
extern const char host_path_separators[];
// Whether a host path may begin with a drive ("C:"): on Windows alone.
extern const bool host_paths_have_drives;
// Whether names of devices and names with ':' reach something else than a
// file of that name (reserved_names.h): on Windows alone.
extern const bool host_names_reserved;
// Whether a name is any bytes (POSIX) rather than characters (Windows).
extern const bool host_names_are_bytes;

// What an entry or an open file is.
struct host_facts {
    host_kind kind;     // FILE: a regular (disk) file; SYMLINK: a link itself (a
                        // reparse point), never given when links are followed
    uint64_t size;      // of a regular file
    uint64_t links;     // its hard links
    host_identity id;
    // When its data was last written and when anything of it last changed
    // (POSIX: st_mtim and st_ctim in nanoseconds; Windows: the last write
    // time in 100 ns, no change time), which a rewrite in place moves even
    // where the size stays.
    uint64_t modified, changed;
};

// A directory reached level by level, no level a link; opaque.
struct host_dir;

// The directory that holds the last level of a host path (as
// host_map_dos_path makes it), and that level's name in *last. Every level
// below the current directory is opened without following a link, and a
// link level fails with ENOTDIR; on Windows each level stays held, so that
// nobody renames or removes it, until the directory is closed. A path that
// climbs first (a leading "..", a root or a drive: a host path the user
// named, reached as host_reach_as_dos makes it, never a set's path) is the
// user's own and is followed as the host follows it. Null with errno.
host_dir *host_sys_open_parent(const std::string &host_path, std::string *last);
void host_sys_close_dir(host_dir *dir);
// host_sys_open_parent, for a directory that is to stay the one named when
// the current directory changes since: on Windows, where a directory is
// held by its path, that path is made whole now.
host_dir *host_sys_hold_parent(const std::string &host_path, std::string *last);

// The calls "at" take a name in `dir`, or with a null `dir` a host path
// used as it is.

// What stands at the name, a link itself: HOST_KIND_MISSING when nothing
// does, HOST_KIND_UNKNOWN (with errno) when the test fails. Cheaper than
// host_sys_stat_at: a FILE may be anything that is no directory or link.
host_kind host_sys_kind_at(const host_dir *dir, const char *name);
// The facts of what stands at the name, a link itself unless `follow`.
int host_sys_stat_at(const host_dir *dir, const char *name, bool follow, host_facts *facts);

// How host_sys_open_at opens.
enum {
    HOST_OPEN_READ = 0,
    HOST_OPEN_WRITE = 1,
    HOST_OPEN_CREATE = 2,   // made when missing (mode 0666 less the umask)
    HOST_OPEN_NEW = 4,      // made, refused (EEXIST) when any entry has the name
    HOST_OPEN_PRIVATE = 8,  // with NEW: readable and writable by us alone (0600)
    HOST_OPEN_FOLLOW = 16,  // a link at the name is followed; else opened itself, or refused
    HOST_OPEN_UNNAMED = 32, // with NEW: the caller needs no identity of the new file, whose
                            // facts are then a new empty file's, not asked (id, times zero)
    HOST_OPEN_READ_TOO = 64,  // with WRITE: readable as well (where host_sys_holds_private)
};
// Opens what stands at the name, never blocking on a FIFO or a device, and
// gives the facts of what was opened. A link at the name, not followed, is
// refused (ELOOP) where the host cannot open a link itself, or opened and
// told a SYMLINK where it can (Windows).
int host_sys_open_at(const host_dir *dir, const char *name, int how, host_native *file, host_facts *facts);
// The facts of an open file.
int host_sys_facts(host_native file, host_facts *facts);
void host_sys_close(host_native file);
// The facts of the file a stream of host_sys_stream reads or writes.
int host_sys_stream_facts(const host_file *f, host_facts *facts);
// Takes an exclusive lock on an open file, one the system drops when the
// file is closed or the process ends, however it ends (flock, LockFileEx):
// with `wait` it waits for the lock, else it is refused at once (EAGAIN)
// while another open of the file holds it.
int host_sys_lock(host_native file, bool wait);
// Cuts an open file to nothing.
int host_sys_truncate(host_native file);
// Up to `size` bytes from `offset`, the file's position left alone, so that
// threads may read one file at once: the count, 0 at the end, -1 with errno.
long long host_sys_read_at(host_native file, uint64_t offset, void *buffer, size_t size);
// A stream on an open file ("rb", "wb" or "w+b") of the facts given; the
// file is closed and null given when the C library cannot take it.
host_file *host_sys_stream(host_native file, const char *mode, bool cut_at_close, const host_facts &facts);
// Whether a private file (host_open_private) stays open between the opens
// of its stream, each stream then a host_sys_held_stream over it: POSIX,
// where a stream of our own is at hand.
extern const bool host_sys_holds_private;
// A stream over a file the caller holds, from the file's start, that leaves
// the file open when closed; null (ENOSYS) where the host holds none.
host_file *host_sys_held_stream(host_native file, const char *mode, bool cut_at_close, const host_facts &facts);
// Gives the file a stream writes the mode a new file gets (0666 less the
// umask) where the host has modes.
int host_sys_give_new_file_mode(const host_file *f);

int host_sys_make_directory_at(const host_dir *dir, const char *name);
// Removes the entry at the name, a link itself (a link to a directory too),
// never what it leads to.
int host_sys_unlink_at(const host_dir *dir, const char *name);
// The same from a signal handler: no allocation.
void host_sys_unlink_at_in_signal(const host_dir *dir, const char *name);
// Renames `from` to `to`, both in `dir`: over an entry of that name only
// with `replace`, else refused (EEXIST) should one be there.
int host_sys_rename_at(const host_dir *dir, const char *from, const char *to, bool replace);

int host_sys_change_directory(const char *host_path);
// Whether a host path names a directory (links followed) that this user may
// make files in and search.
bool host_sys_may_write_in(const char *host_path);

// The variables that may name a temporary directory, best first, and the
// system's own temporary directory (false when there is none to tell).
extern const char *const host_sys_temporary_variables[2];
bool host_sys_temporary_directory(std::string *dir);
