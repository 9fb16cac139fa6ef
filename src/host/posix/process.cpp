#include "host/process.h"

#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cstdlib>

#include "host/environment.h"

const char host_separator = '/';

long host_process_id() { return (long)getpid(); }

bool host_is_terminal(FILE *stream) { return isatty(fileno(stream)) == 1; }

void host_command_line(int *, char ***, host_dos_names) {}  // argv is what the user typed

void host_exit_now(int status) { _exit(status); }

bool host_environment(const char *name, std::string *value) {
    const char *v = getenv(name);
    if (!v) return false;
    *value = v;
    return true;
}

void host_keep_freed_memory() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}
