// SIGINT, SIGTERM and SIGHUP, the signals that stop a run. Masking them is
// no file service, so these calls are not counted by the failure switch.
#pragma once
#include <signal.h>

sigset_t host_stop_signal_set();

// Installs `handler` for the three, each handled with all three held.
void host_catch_stop_signals(void (*handler)(int));

// The three wait, pending, until unblocked.
void host_block_stop_signals();
void host_unblock_stop_signals();
