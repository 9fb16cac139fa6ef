#include "host/host_lock.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include "host/fault.h"
#include "host/system.h"

struct host_lock {
    host_native file;
    std::string path;
    host_identity id;
};

static bool same(const host_identity &a, const host_identity &b) {
    return a.device == b.device && a.inode == b.inode;
}

// Whether the name reaches the file now.
static bool still_named(const std::string &path, const host_identity &id) {
    host_facts facts;
    return host_sys_stat_at(nullptr, path.c_str(), false, &facts) == 0 && same(facts.id, id);
}

// Enough for any number of holders letting the lock go in turn; a name
// that keeps changing under the taker past that is no lock to wait on.
constexpr int TRIES = 1000;

host_lock_result host_take_lock(const char *host_path, bool wait, host_lock **lock) {
    *lock = nullptr;
    if (host_call("lock", host_path)) {
        errno = EIO;
        return HOST_LOCK_FAILED;
    }
    for (int tries = 0; tries < TRIES; ++tries) {
        host_native file;
        host_facts facts;
        if (host_sys_open_at(nullptr, host_path, HOST_OPEN_READ | HOST_OPEN_CREATE, &file, &facts) != 0) {
            // Windows refuses to open a file that its holder has removed
            // while others still have it open: a holder is just done.
            int error = errno;
            if (error != EACCES || host_sys_kind_at(nullptr, host_path) != HOST_KIND_FILE) {
                errno = error;
                return HOST_LOCK_FAILED;
            }
            if (!wait) return HOST_LOCK_BUSY;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (facts.kind != HOST_KIND_FILE) {
            host_sys_close(file);
            errno = facts.kind == HOST_KIND_DIRECTORY ? EISDIR : EEXIST;
            return HOST_LOCK_FAILED;
        }
        if (host_sys_lock(file, wait) != 0) {
            int error = errno;
            host_sys_close(file);
            errno = error;
            return error == EAGAIN ? HOST_LOCK_BUSY : HOST_LOCK_FAILED;
        }
        // A holder before us removed the name as it let the lock go: the
        // file we hold is no one's lock.
        if (still_named(host_path, facts.id)) {
            *lock = new host_lock{file, host_path, facts.id};
            return HOST_LOCK_TAKEN;
        }
        host_sys_close(file);
    }
    errno = EAGAIN;
    return HOST_LOCK_FAILED;
}

void host_drop_lock(host_lock *lock) {
    if (!lock) return;
    // Removed while held, so that no taker holds it under its name after.
    if (still_named(lock->path, lock->id)) host_sys_unlink_at(nullptr, lock->path.c_str());
    host_sys_close(lock->file);
    delete lock;
}

const char *host_lock_path(const host_lock *lock) { return lock->path.c_str(); }
