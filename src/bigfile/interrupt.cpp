/*
 * Ends the process on a stop signal, first abandoning the registered pending output, if there is
 * one. _exit runs no destructors; the status is 128 plus the signal, so SIGINT (2) gives 130.
 */
#include "bigfile/interrupt.h"

#include <unistd.h>

#include "host/host_atomic.h"
#include "host/stop_signals.h"

// At file scope: the handler can reach nothing else.
static const host_pending *volatile pending_now = nullptr;

static void stop(int sig) {
    if (const host_pending *p = pending_now) host_abandon_pending_in_signal(p);
    _exit(128 + sig);
}

void interrupt_catch() { host_catch_stop_signals(stop); }

void interrupt_hold() { host_block_stop_signals(); }

void interrupt_release() { host_unblock_stop_signals(); }

void interrupt_pending(const host_pending *p) { pending_now = p; }
