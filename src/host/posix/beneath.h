// Reaching host paths level by level from the current directory, so that no
// level a tool writes below is ever a symlink, not even one swapped in after
// a check.
#pragma once
#include <string>

// A descriptor (O_PATH) of the directory that holds the last level of a host
// path as host_map_dos_path makes it, and that level's name in *last. Every
// level below the current directory is opened without following a symlink:
// a symlink level fails with ENOTDIR. A path that climbs first (a leading
// ".." or "/": a host path the user named, reached as host_reach_as_dos
// makes it, never a set's path) is the user's own and is followed as the host
// follows it. -1 with errno on failure.
int host_open_parent(const std::string &host_path, std::string *last);

// Opens a regular file for reading without ever blocking on a FIFO or a
// device: -1 (EISDIR for a directory, ENXIO for anything else) when what is
// there is not a regular file once opened.
int host_open_regular(const char *host_path, int flags);

// Clears O_NONBLOCK of a descriptor opened with it; false on failure.
bool host_blocking_again(int fd);

// The directory that holds the last level of a host path, reached as
// host_open_parent reaches it the first time and held open from then on,
// and the last level in *name; -1 with errno. The descriptor stays the
// layer's: never closed by the caller.
int host_walked_parent(const std::string &path, std::string *name);

struct host_file;
// A stream on an open descriptor of a regular file ("rb" or "wb"); closes the
// descriptor and gives null when stdio cannot take it.
host_file *host_stream_on(int fd, const char *mode, bool cut_at_close);
