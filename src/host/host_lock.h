// Lock files: a name in a directory whose file one process at a time holds
// locked, so that runs which must not overlap (two packs of one set) take
// turns, and a run can tell whether another is alive (its temporaries).
// The lock is the system's (flock, LockFileEx): it goes when its holder
// ends, however it ends, so that a lock file left by a run that was killed
// holds nobody off. Its holder removes the name when it is done; a taker
// that finds the name gone or given to another file once it holds the lock
// tries again, so that two never hold the lock of one name.
#pragma once
#include <string>

#include "host/host.h"

struct host_lock;

enum host_lock_result {
    HOST_LOCK_TAKEN,
    HOST_LOCK_BUSY,    // another process holds it (never with `wait`)
    HOST_LOCK_FAILED,  // errno says why
};

// Takes the lock of the file at the host path (used as it is), making it
// when missing, never through a symlink; with `wait`, waits for a holder to
// let it go. Counted as a "lock" of the path.
host_lock_result host_take_lock(const char *host_path, bool wait, host_lock **lock);

// Removes the lock file, when the name still reaches it, and lets the lock
// go. Not counted: nothing is decided on what it meets. Null is allowed.
void host_drop_lock(host_lock *lock);

// The lock file's host path, which a signal's handler may remove.
const char *host_lock_path(const host_lock *lock);
