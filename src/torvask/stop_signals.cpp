#include "torvask/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "host/host_tree.h"

// Built before the handler may need it: a handler may not allocate.
static char *volatile made_name = nullptr;

static void stop(int sig) {
    if (char *name = made_name) host_delete_in_signal(name);
    _exit(128 + sig);
}

static sigset_t stop_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
    return set;
}

void catch_stop_signals() {
    struct sigaction action = {};
    action.sa_handler = stop;
    action.sa_mask = stop_set();  // one at a time
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &action, nullptr);
}

void hold_stop_signals() {
    sigset_t set = stop_set();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

void release_stop_signals() {
    sigset_t set = stop_set();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void temporary_made(const char *host_name) {
    static char *copy = strdup(host_name);  // the name is chosen once a run
    made_name = copy;
}

void temporary_gone() { made_name = nullptr; }
