#include "torvask/stop_signals.h"

#include <cstring>

#include "host/host.h"
#include "host/host_tree.h"
#include "host/process.h"
#include "host/stop_signals.h"

// Built before the handler may need it: a handler may not allocate.
static char *volatile made_name = nullptr;

static const host_written *volatile begun = nullptr;

static void stop(int sig) {
    if (char *name = made_name) host_delete_in_signal(name);
    if (const host_written *where = begun) host_delete_written_in_signal(where);
    host_exit_now(128 + sig);
}

void catch_stop_signals() { host_catch_stop_signals(stop); }

void hold_stop_signals() { host_hold_stop_signals(); }

void release_stop_signals() { host_release_stop_signals(); }

void temporary_made(const char *host_name) {
    static char *copy = strdup(host_name);  // the name is chosen once a run
    made_name = copy;
}

void temporary_gone() { made_name = nullptr; }

void destination_begun(const host_written *where) { begun = where; }

void destination_done() { begun = nullptr; }
