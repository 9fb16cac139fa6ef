// Host files reached by their host paths as given, never through the DOS
// mapping, each opened so that the file it reaches is known: what the
// packing tool reads and the big files it writes, as streams of host.h.
// Also the services of replacing a set: hard links and holding off the stop
// signals. Each call is counted by the failure switch.
#pragma once
#include <cstddef>
#include <cstdint>

struct host_file;

// What an open found at the path (fstat of the open file).
struct host_opened {
    uint64_t device, inode, size;
    uint64_t modified, changed;  // as host_facts (system.h) tells them
};

// Opens a regular file for reading as a host_file stream, without following
// a symlink at its last level unless `follow`, and without ever blocking (a FIFO swapped in
// opens at once and is refused). Null on failure: errno ELOOP for a
// symlink, EISDIR for a directory, HOST_ERROR_NOT_REGULAR (error_text.h) for
// anything else that is not a regular file; otherwise as open left it.
// *opened tells which file.
host_file *host_open_by_path(const char *host_path, host_opened *opened, bool follow = false);
// What the file a stream of host_open_by_path reads is now, as *opened told
// it at the open: so that a reader can tell the file held still while it
// read. 0, or -1 with errno. Counted as a "stat".
int host_opened_now(host_file *f, host_opened *now);
// Creates a new file for writing, never through a symlink and never over an
// entry of that name (errno EEXIST).
host_file *host_create_by_path(const char *host_path);

// A new file to write and read back (through host_seek), in the directory
// at the host path: no name reaches it and no one else may open it, and it
// is gone once closed or once the process ends, however it ends. Where the
// host must name it, its name begins with `prefix`, the tool's own; where it
// names it only for a moment (a POSIX host without unnamed files), a process
// killed in that moment leaves it. Null on failure, with errno. Counted as an
// "open" of the directory.
host_file *host_create_scratch(const char *dir_host_path, const char *prefix);

// A second name for a file (never following a symlink at `from`); 0 on
// success, else -1 with errno as link left it. A switched failure reads as
// a file system without hard links (EPERM).
int host_link(const char *from, const char *to);

// What host_hold_stop_signals found held before; opaque to the callers.
struct host_signal_hold {
    alignas(8) unsigned char saved[128];
};

// Holds off the stop signals (see stop_signals.h), keeping what was held
// before in *before; 0 on success. host_release_stop_signals puts that back:
// any of them that came meanwhile is delivered then.
int host_hold_stop_signals(host_signal_hold *before);
void host_release_stop_signals(const host_signal_hold *before);
