#include "host/host_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/fault.h"
#include "host/posix/features.h"
#include "host/posix/signal_set.h"
#include "host/system.h"

// Portable: a file of a fresh name (mode 0600, made exclusively) that is
// removed at once; a process killed in between leaves it.
static int named_scratch(const char *dir_host_path, const char *prefix) {
    std::string name = std::string(dir_host_path) + "/" + prefix + "XXXXXX";
#if HOST_HAVE_MKOSTEMP
    int fd = mkostemp(&name[0], O_CLOEXEC);
#else
    // Without mkostemp the descriptor is open to a program started in the
    // moment before FD_CLOEXEC is set; neither tool starts one.
    int fd = mkstemp(&name[0]);
    if (fd >= 0 && fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
        int error = errno;
        unlink(name.c_str());
        close(fd);
        errno = error;
        return -1;
    }
#endif
    if (fd >= 0 && unlink(name.c_str()) != 0) {
        int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

host_file *host_create_scratch(const char *dir_host_path, const char *prefix) {
    if (host_call("open", dir_host_path)) {
        errno = EIO;
        return nullptr;
    }
#if HOST_HAVE_O_TMPFILE
    int fd = open(dir_host_path, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // A file system without unnamed files takes the named way.
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) fd = named_scratch(dir_host_path, prefix);
#else
    int fd = named_scratch(dir_host_path, prefix);
#endif
    host_facts facts;
    if (fd >= 0 && host_sys_facts(fd, &facts) != 0) {
        close(fd);
        return nullptr;
    }
    return fd < 0 ? nullptr : host_sys_stream(fd, "w+b", false, facts);
}

int host_link(const char *from, const char *to) {
    if (host_call("link", to)) {
        errno = EPERM;
        return -1;
    }
    // Flags 0 link a symlink itself, not its target; an existing `to` fails with EEXIST.
    return linkat(AT_FDCWD, from, AT_FDCWD, to, 0) == 0 ? 0 : -1;
}

static_assert(sizeof(sigset_t) <= sizeof(host_signal_hold::saved), "a signal mask fits the token");

int host_hold_stop_signals(host_signal_hold *before) {
    if (host_call("hold", "")) return -1;
    sigset_t set = host_stop_signal_set(), old;
    if (sigprocmask(SIG_BLOCK, &set, &old) != 0) return -1;
    // The whole former mask is kept, so that a signal already blocked before the hold stays
    // blocked after the release.
    memcpy(before->saved, &old, sizeof old);
    return 0;
}

void host_release_stop_signals(const host_signal_hold *before) {
    // Counted so that a trace shows where the held stretch ends; a failure
    // to release changes nothing on disk.
    if (host_call("release", "")) return;
    sigset_t old;
    memcpy(&old, before->saved, sizeof old);
    sigprocmask(SIG_SETMASK, &old, nullptr);
}
