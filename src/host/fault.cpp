#include "host/fault.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/environment.h"
#include "host/platform.h"

// Read once, before the first call; pack's workers call from many threads.
struct fault_switch {
    unsigned long fail_at = 0;          // 0: no call fails by number
    bool by_name = false;               // fail_service's call on a name ending in fail_suffix fails
    std::string fail_service;
    std::string fail_suffix;
    unsigned long fail_nth = 1;         // which such call fails
    int trace_fd = -1;
};

static const fault_switch &read_switch() {
    // The first caller runs this initializer; threads arriving meanwhile wait for it to finish.
    static const fault_switch s = [] {
        fault_switch f;
        std::string value;
        if (host_environment("TORVASK_FAIL_CALL", &value)) f.fail_at = strtoul(value.c_str(), nullptr, 10);
        if (host_environment("TORVASK_FAIL_NAME", &value)) {
            size_t colon = value.find(':');
            if (colon != std::string::npos) {
                f.by_name = true;
                f.fail_service = value.substr(0, colon);
                f.fail_suffix = value.substr(colon + 1);
                // "open:a.dat:3" gives service "open", suffix "a.dat" and count 3; without a
                // second colon the count stays 1.
                size_t last = f.fail_suffix.rfind(':');
                if (last != std::string::npos) {
                    f.fail_nth = strtoul(f.fail_suffix.c_str() + last + 1, nullptr, 10);
                    f.fail_suffix.resize(last);
                }
            }
        }
        std::string trace;
        if (host_environment("TORVASK_TRACE_CALLS", &trace)) f.trace_fd = host_trace_open(trace.c_str());
        return f;
    }();
    return s;
}

// Process-wide as the switch is: it is read from the process's environment
// and numbers every call of the process, a stream's as well as a tree's, so
// that N names one call of a whole run.
static std::atomic<unsigned long> call_count{0};
static std::atomic<unsigned long> name_calls{0};

static bool named(const fault_switch &s, const char *service, const char *name) {
    if (!s.by_name || !name || s.fail_service != service) return false;
    size_t n = strlen(name), m = s.fail_suffix.size();
    // The increment comes after the suffix test, so only matching calls are counted, and just one
    // thread sees the count equal fail_nth.
    return n >= m && s.fail_suffix.compare(0, m, name + n - m) == 0 && ++name_calls == s.fail_nth;
}

bool host_call(const char *service, const char *name) {
    const fault_switch &s = read_switch();
    const unsigned long number = ++call_count;
    if (s.trace_fd >= 0) {
        char line[4096 + 64];  // a host path and its number and service, whole
        int len = snprintf(line, sizeof line, "%lu %s %s\n", number, service, name ? name : "");
        if (len > (int)sizeof line - 1) len = (int)sizeof line - 1;
        host_trace_append(s.trace_fd, line, (size_t)len);
    }
    bool fail = number == s.fail_at || named(s, service, name);
    // A failed call leaves its reason as a real one does.
    if (fail) errno = EIO;
    return fail;
}
