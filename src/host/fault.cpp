#include "host/fault.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

static bool switch_read = false;
static unsigned long call_count = 0;
static unsigned long fail_at = 0;  // 0: no call fails
static int trace_fd = -1;

static void read_switch() {
    switch_read = true;
    if (const char *n = getenv("TORVASK_FAIL_CALL")) fail_at = strtoul(n, nullptr, 10);
    if (const char *t = getenv("TORVASK_TRACE_CALLS"))
        trace_fd = open(t, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

bool host_call(const char *service, const char *name) {
    if (!switch_read) read_switch();
    ++call_count;
    if (trace_fd >= 0) {
        char line[600];
        int len = snprintf(line, sizeof line, "%lu %s %s\n", call_count, service, name ? name : "");
        if (len > (int)sizeof line - 1) len = (int)sizeof line - 1;
        if (write(trace_fd, line, (size_t)len) < 0) {
            // the trace is a test aid; losing a line must not change the run
        }
    }
    return call_count == fail_at;
}
