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
#include "host/posix/signal_set.h"
#include "host/system.h"

host_file *host_create_scratch(const char *dir_host_path, const char *prefix) {
    if (host_call("open", dir_host_path)) {
        errno = EIO;
        return nullptr;
    }
    int fd = open(dir_host_path, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // A file system without unnamed files: a fresh name, gone at once.
        std::string name = std::string(dir_host_path) + "/" + prefix + "XXXXXX";
        fd = mkostemp(&name[0], O_CLOEXEC);
        if (fd >= 0 && unlink(name.c_str()) != 0) {
            int error = errno;
            close(fd);
            errno = error;
            return nullptr;
        }
    }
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
    return linkat(AT_FDCWD, from, AT_FDCWD, to, 0) == 0 ? 0 : -1;
}

static_assert(sizeof(sigset_t) <= sizeof(host_signal_hold::saved), "a signal mask fits the token");

int host_hold_stop_signals(host_signal_hold *before) {
    if (host_call("hold", "")) return -1;
    sigset_t set = host_stop_signal_set(), old;
    if (sigprocmask(SIG_BLOCK, &set, &old) != 0) return -1;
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
