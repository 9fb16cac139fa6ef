#include "host/stop_signals.h"

#include <signal.h>

#include <atomic>
#include <initializer_list>

#include "host/posix/signal_set.h"

static constexpr std::initializer_list<int> stop_signals = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

sigset_t host_stop_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : stop_signals) sigaddset(&set, sig);
    return set;
}

// The caller's handler, and the hold that defers it: a signal caught while
// held is kept for the release. Lock-free atomics, which a handler may read.
static void (*volatile caller_handler)(int) = nullptr;
static std::atomic<bool> held{false};
static std::atomic<int> deferred{0};

// A call that a held signal cut into goes on. Not under ThreadSanitizer,
// whose runtime runs a handler only once the call it came in returns: a
// read restarted there (a run held on a pipe) would never return, and the
// signal never be handled.
#if defined(__SANITIZE_THREAD__)
#define TORVASK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TORVASK_THREAD_SANITIZER 1
#endif
#endif
#ifdef TORVASK_THREAD_SANITIZER
static constexpr int restart_flag = 0;
#else
static constexpr int restart_flag = SA_RESTART;
#endif

static void caught(int sig) {
    if (held.load()) {
        deferred.store(sig);
        return;  // a call it cut into goes on (SA_RESTART)
    }
    caller_handler(sig);
}

void host_catch_stop_signals(void (*handler)(int)) {
    caller_handler = handler;
    struct sigaction action = {};
    action.sa_handler = caught;
    action.sa_flags = restart_flag;
    action.sa_mask = host_stop_signal_set();  // one at a time
    for (int sig : stop_signals) {
        // A SIGPIPE the caller ignores stays ignored: the write that met the
        // closed pipe then fails, and the program says so.
        struct sigaction before = {};
        if (sig == SIGPIPE && sigaction(sig, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(sig, &action, nullptr);
    }
}

void host_block_stop_signals() {
    sigset_t set = host_stop_signal_set();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

void host_unblock_stop_signals() {
    sigset_t set = host_stop_signal_set();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void host_hold_stop_signals() { held.store(true); }

void host_release_stop_signals() {
    held.store(false);
    // One that came after the store has run its handler already.
    int sig = deferred.exchange(0);
    if (!sig) return;
    // Run as the handler runs, the others held; a signal it raises to end
    // the process as that signal would is taken when they are set back.
    sigset_t set = host_stop_signal_set(), old;
    sigprocmask(SIG_BLOCK, &set, &old);
    caller_handler(sig);
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

// Inside the handler the mask holds the signal pending until it returns.
void host_end_by_signal(int sig) {
    signal(sig, SIG_DFL);
    raise(sig);
}
