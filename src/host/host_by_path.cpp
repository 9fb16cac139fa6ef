// The files the packing tool reads and the big files it writes, opened by
// their host paths as given (host_identity.h), each open counted by the
// failure switch.
#include <cerrno>

#include "host/error_text.h"
#include "host/fault.h"
#include "host/host_identity.h"
#include "host/open_regular.h"
#include "host/stream.h"
#include "host/system.h"

// Opens regular files for reading and new files for writing, handed out as native handles or as
// streams. The opens for reading all end in host_open_regular_at, which opens first and then
// judges the kind by the facts of what was opened. The functions that count ask host_call before
// they touch the host, and a switched failure becomes EIO.
int host_open_regular(const char *host_path, bool follow, host_native *file, host_facts *facts) {
    return host_open_regular_at(nullptr, host_path, follow, file, facts);
}

int host_open_regular_at(const host_dir *dir, const char *name, bool follow, host_native *file, host_facts *facts) {
    int how = HOST_OPEN_READ | (follow ? HOST_OPEN_FOLLOW : 0);
    if (host_sys_open_at(dir, name, how, file, facts) != 0) return -1;
    if (facts->kind == HOST_KIND_FILE) return 0;
    // Closed before errno is set, since closing may change errno; after a refusal the caller has
    // no handle to close.
    host_sys_close(*file);
    errno = facts->kind == HOST_KIND_SYMLINK     ? ELOOP
            : facts->kind == HOST_KIND_DIRECTORY ? EISDIR
                                                 : HOST_ERROR_NOT_REGULAR;
    return -1;
}

int host_open_regular_counted(const host_dir *dir, const char *name, host_native *file, host_facts *facts) {
    if (host_call("open", name)) {
        errno = EIO;
        return -1;
    }
    return host_open_regular_at(dir, name, true, file, facts);
}

host_file *host_open_by_path(const char *host_path, host_opened *opened, bool follow) {
    if (host_call("open", host_path)) {
        errno = EIO;
        return nullptr;
    }
    host_native file;
    host_facts facts;
    // The open was counted above, so the uncounted form is used; host_open_regular_counted would
    // count it twice.
    if (host_open_regular(host_path, follow, &file, &facts) != 0) return nullptr;
    *opened = {facts.id.device, facts.id.inode, facts.size, facts.modified, facts.changed};
    return host_sys_stream(file, "rb", false, facts);
}

// Asks the stream, not the path, so another file put at the path since is not mistaken for this
// one. *now is written only on success.
int host_opened_now(host_file *f, host_opened *now) {
    if (host_call("stat", "")) {
        errno = EIO;
        return -1;
    }
    host_facts facts;
    if (host_sys_stream_facts(f, &facts) != 0) return -1;
    *now = {facts.id.device, facts.id.inode, facts.size, facts.modified, facts.changed};
    return 0;
}

host_file *host_create_by_path(const char *host_path) {
    if (host_call("open", host_path)) {
        errno = EIO;
        return nullptr;
    }
    host_native file;
    host_facts facts;
    if (host_sys_open_at(nullptr, host_path, HOST_OPEN_WRITE | HOST_OPEN_NEW, &file, &facts) != 0) return nullptr;
    return host_sys_stream(file, "wb", false, facts);
}
