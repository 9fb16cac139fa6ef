#include "host/process.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include "host/posix/features.h"
#if HOST_HAVE_MALLOPT
#include <malloc.h>
#endif

#include <cstdlib>

#include "host/environment.h"

const char host_separator = '/';

// Asked once: a temporary's name carries it, and a run makes many; the
// process never forks.
long host_process_id() {
    static const long pid = (long)getpid();
    return pid;
}

bool host_is_terminal(FILE *stream) { return isatty(fileno(stream)) == 1; }

void host_command_line(int *, char ***, host_dos_names) {}  // argv is what the user typed

bool host_asks_for_help(const char *) { return false; }

void host_exit_now(int status) { _exit(status); }

// A variable set to nothing still counts as set; *value is untouched when it is unset.
bool host_environment(const char *name, std::string *value) {
    const char *v = getenv(name);
    if (!v) return false;
    *value = v;
    return true;
}

// Elsewhere the allocator keeps or returns memory as it does.
void host_keep_freed_memory() {
#if HOST_HAVE_MALLOPT
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

// Elsewhere a thread has the system's default stack (512 KB on macOS, more
// on the BSDs) and the allocator's own arenas.
void host_bound_thread_memory(size_t stack_size) {
#if HOST_HAVE_MALLOPT
    // Four arenas for all the threads: the blocks too large for a thread's
    // cache (an encoder's state, a stream's buffer) are taken under their
    // arena's lock, and fifteen workers on one lock spent as much CPU on
    // it as on compressing a tree of tiny files; an arena per thread would
    // reserve 64 MB of address space each and keep more memory apart.
    mallopt(M_ARENA_MAX, 4);
#endif
#if HOST_HAVE_PTHREAD_SETATTR_DEFAULT_NP
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return;
    if (pthread_attr_setstacksize(&attr, stack_size) == 0) pthread_setattr_default_np(&attr);
    pthread_attr_destroy(&attr);
#else
    (void)stack_size;
#endif
}

// Beside the allocator's heap, so that giving it back leaves no hole there.
void *host_take_memory(size_t size) {
    void *block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void host_give_back_memory(void *block, size_t size) {
    if (block) munmap(block, size);
}
