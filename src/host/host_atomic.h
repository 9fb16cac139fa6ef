// Files that appear whole or not at all: each is written under a temporary
// name in its destination's directory and renamed to its destination only
// once it is complete, so that no reader, and no later run, ever meets part
// of a file under its final name. Each call is counted by the failure
// switch, like every other service of the host layer.
#pragma once
#include <string>

struct dos_tree;
struct host_file;
struct host_dir;

// One file on its way. The handler of a signal may read it (see
// host_abandon_pending_in_signal), so the temporary's name is a plain array.
struct host_pending {
    dos_tree *tree = nullptr;    // the tree the destination was mapped in
    host_dir *dir = nullptr;     // the destination's directory, which the tree holds
    char temp_name[48] = "";     // the temporary's name in it
    std::string temp_path;       // its host path, for messages
    std::string final_name;      // the destination's last level
    std::string final_path;      // the destination as host_map_dos_path makes it
    host_file *file = nullptr;   // open until committed or abandoned
    int slot = -1;               // in the table a signal's handler reads
};

// Creates a new file under a fresh temporary name (the tree's prefix, then
// "PID-N.part": ".bigfile-PID-N.part" for bigfile) in
// the directory the DOS path names, that directory reached as a "wb" open
// reaches it (no symlink at any level): exclusively, never through a
// symlink, readable and writable by us alone (mode 0600). The stream to
// write, or null with errno. Counted as an "open" of the temporary.
host_file *host_create_pending_dos(dos_tree *tree, const char *dos_path, host_pending *p);

enum host_commit_result {
    HOST_COMMITTED,
    HOST_COMMIT_WRITE_FAILED,   // the file could not be completed (its close failed)
    HOST_COMMIT_RENAME_FAILED,  // it could not take its destination's name
};

// Gives the complete file the mode a new file gets (0666 less the umask),
// closes it and renames it to its destination: over a file of that name
// only with `replace`, else refused should one have appeared meanwhile. On
// a failure the temporary is deleted and what stands at the destination is
// left as it was. Counted as a "close" and a "rename".
host_commit_result host_commit_pending(host_pending *p, bool replace);

// Closes the stream and deletes the temporary; 0 on success. Counted as a
// "delete".
int host_abandon_pending(host_pending *p);

// Deletes the temporary from a signal handler: no counting, no allocation.
void host_abandon_pending_in_signal(const host_pending *p);
// Deletes every temporary on its way, whichever thread made it, from a
// signal handler that ends the process next; a create from then on fails.
// The handler must not run on a thread that is creating a temporary.
void host_abandon_every_pending_in_signal();
