#include "bigfile/interrupt.h"

#include <signal.h>
#include <unistd.h>

#include "host/host_atomic.h"

// At file scope: the handler can reach nothing else.
static const host_pending *volatile pending_now = nullptr;

static void stop(int sig) {
    if (const host_pending *p = pending_now) host_abandon_pending_in_signal(p);
    _exit(128 + sig);
}

static sigset_t stop_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
    return set;
}

void interrupt_catch() {
    struct sigaction action = {};
    action.sa_handler = stop;
    action.sa_mask = stop_set();  // one at a time
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
}

void interrupt_hold() {
    sigset_t set = stop_set();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

void interrupt_release() {
    sigset_t set = stop_set();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void interrupt_pending(const host_pending *p) { pending_now = p; }
