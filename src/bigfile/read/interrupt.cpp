#include "bigfile/read/interrupt.h"

#include "host/host_atomic.h"
#include "host/process.h"
#include "host/stop_signals.h"

// Every temporary on its way, the workers' too, is in the host layer's
// table, which the handler can reach.
static void stop(int sig) {
    host_abandon_every_pending_in_signal();
    host_exit_now(128 + sig);
}

void interrupt_catch() { host_catch_stop_signals(stop); }

void interrupt_hold() { host_hold_stop_signals(); }

void interrupt_release() { host_release_stop_signals(); }
