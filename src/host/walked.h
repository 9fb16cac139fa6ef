// The directories that destinations are written in, each held open as the
// walk reached it (host_sys_open_parent): no level of it was a link then,
// and what is held names that directory whatever is done to its path since,
// so the next file there need not walk the levels again. The tree holds
// them (dos_tree.h) until the listings are forgotten (listings.h).
#pragma once
#include <string>

struct dos_tree;
struct host_dir;

// The directory that holds the last level of a host path, walked to the
// first time and held from then on, and the last level in *name; null with
// errno. What it gives stays the layer's: never closed by the caller.
host_dir *host_walked_parent(dos_tree *tree, const std::string &path, std::string *name);
