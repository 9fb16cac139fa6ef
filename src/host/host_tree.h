// Host-side services of the packing and inspecting tool: walking a host
// tree, renaming finished big files into place, and reaching any host path
// through the DOS-path calls of host.h. Each call is counted by the failure
// switch, like every other service of the host layer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum host_kind { HOST_KIND_MISSING, HOST_KIND_FILE, HOST_KIND_DIRECTORY, HOST_KIND_SYMLINK,
                 HOST_KIND_OTHER, HOST_KIND_UNKNOWN };

struct host_info {
    host_kind kind;
    uint64_t size;  // of a regular file
    uint64_t device, inode;  // which file it is, however it is named
    uint64_t modified, changed;  // as host_facts (system.h) tells them
};

// What a host path names; a symlink itself unless `follow` is set.
host_info host_stat(const char *host_path, bool follow = false);

// The names in a host directory without "." and "..", sorted by byte order
// so that every walk is stable; 0 on success.
int host_list_directory(const char *host_path, std::vector<std::string> *names);

// The calls that change names at host paths tell `tree` (null for none),
// whose listings must stay right (dos_tree.h).
struct dos_tree;

// 0 on success; without `replace` an entry at `to` is never replaced, not
// even one that appears at the last moment (errno EEXIST).
int host_rename(dos_tree *tree, const char *from, const char *to, bool replace = true);
// Makes a directory at a host path used as it is (mode 0777 less the
// umask); 0 on success.
int host_make_directory(dos_tree *tree, const char *host_path);

// The current directory as an absolute host path; "" when it cannot be told.
std::string host_current_directory();
// 0 on success; the tree (null for none) forgets all it remembers, which
// named paths from the directory left.
int host_change_directory(dos_tree *tree, const char *host_path);

// A DOS path that host_open_dos, host_exists_dos and the other DOS-path calls map
// onto this host path from the current directory. They map every path below
// the current directory, so an absolute path is reached through as many ".."
// levels as climb to the root. "" when a level holds a "\\", which they would
// take for a separator.
std::string host_reach_as_dos(const std::string &host_path);

// Deletes a host path from a signal handler: no counting, no allocation.
void host_delete_in_signal(const char *host_path);
