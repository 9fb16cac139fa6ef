/*
 * Catches, blocks and ends by the three stop signals, with one shared set keeping the masks alike.
 */
#include "host/stop_signals.h"

#include <signal.h>

#include <initializer_list>

#include "host/posix/signal_set.h"

sigset_t host_stop_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
    return set;
}

void host_catch_stop_signals(void (*handler)(int)) {
    // Zeroed flags leave out SA_RESTART, so a blocking call may return EINTR after the handler.
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_mask = host_stop_signal_set();  // one at a time
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
}

void host_block_stop_signals() {
    sigset_t set = host_stop_signal_set();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

void host_unblock_stop_signals() {
    sigset_t set = host_stop_signal_set();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// Inside the handler the mask holds the signal pending until it returns.
void host_end_by_signal(int sig) {
    signal(sig, SIG_DFL);
    raise(sig);
}
