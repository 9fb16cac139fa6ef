#include "host/stop_signals.h"

#include <signal.h>

#include <initializer_list>

#include "host/posix/signal_set.h"

static constexpr std::initializer_list<int> stop_signals = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

sigset_t host_stop_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : stop_signals) sigaddset(&set, sig);
    return set;
}

void host_catch_stop_signals(void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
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

void host_end_by_signal(int sig) {
    signal(sig, SIG_DFL);
    raise(sig);
}
