#include "host/host_identity.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/fault.h"
#include "host/system.h"
#include "host/windows/handles.h"
#include "host/windows/wide.h"
#include "host/windows/signal_gate.h"

host_file *host_create_scratch(const char *dir_host_path, const char *prefix) {
    if (host_call("open", dir_host_path)) {
        errno = EIO;
        return nullptr;
    }
    // A fresh name that the system deletes once the handle is closed, or
    // the process ends. Counted across the process: only the name is new.
    static std::atomic<unsigned> made{0};
    char name[64];
    snprintf(name, sizeof name, "%lu-%u.tmp", (unsigned long)GetCurrentProcessId(), made++);
    HANDLE h = host_create_file(std::string(dir_host_path) + "/" + prefix + name, GENERIC_READ | GENERIC_WRITE,
                                CREATE_NEW,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    host_facts facts;
    if (host_sys_facts((host_native)h, &facts) != 0) {
        CloseHandle(h);
        return nullptr;
    }
    return host_sys_stream((host_native)h, "w+b", false, facts);
}

int host_link(const char *from, const char *to) {
    if (host_call("link", to)) {
        errno = EPERM;
        return -1;
    }
    host_handle_info facts;
    if (!host_path_facts(from, false, &facts)) return -1;
    // A link's second name would be a second link, not the file.
    if (facts.reparse()) {
        errno = EPERM;
        return -1;
    }
    std::wstring wide_from, wide_to;
    if (!host_wide_path(from, &wide_from) || !host_wide_path(to, &wide_to)) return -1;
    // CreateHardLinkW takes the new name first, the reverse of this function's order.
    return CreateHardLinkW(wide_to.c_str(), wide_from.c_str(), nullptr) ? 0 : host_fail_with_last_error();
}

int host_hold_stop_signals(host_signal_hold *before) {
    if (host_call("hold", "")) return -1;
    // The earlier state is saved so that holds can nest: an inner release puts back "held", and
    // only the outermost one opens the gate again.
    before->saved[0] = host_gate_held();
    host_gate_set_held(true);
    return 0;
}

void host_release_stop_signals(const host_signal_hold *before) {
    // Counted so that a trace shows where the held stretch ends; a failure
    // to release changes nothing on disk.
    if (host_call("release", "")) return;
    host_gate_set_held(before->saved[0] != 0);
}
