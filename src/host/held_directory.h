// A directory held open for the files in it, which are reached through it
// from then on: wherever the current directory goes since and however deep
// it lies, no path to them is built whole (a set's big files, found from a
// current directory deeper than a path may be long, read after extract has
// entered -C DIR). Each call is counted by the failure switch.
#pragma once
#include <memory>
#include <string>

#include "host/host.h"

struct host_dir;

// Holds the directory that holds the last level of a host path (as
// host_map_dos_path makes it, each level below the current directory opened
// without following a link; or a user's path that climbs, followed as the
// host follows it) and gives that level in *name. Counted as an "open" of
// the directory; null with errno.
host_dir *host_hold_parent(const std::string &host_path, std::string *name);
void host_release_held(host_dir *dir);

struct host_release_held_dir {
    void operator()(host_dir *dir) const { host_release_held(dir); }
};
using host_held_dir = std::unique_ptr<host_dir, host_release_held_dir>;

// Opens the regular file at the name in the held directory to read, as
// host_open_dos opens one ("rb", a link followed). Counted as an "open".
host_file *host_open_held(const host_dir *dir, const char *name);
// host_open_reader (host.h) for the name in the held directory.
host_reader *host_open_reader_held(const host_dir *dir, const char *name, const host_identity *expect);
