// The requests that stop a run: SIGINT, SIGTERM, SIGHUP and SIGPIPE (the
// reader of standard output gone; left ignored when the caller ignores it)
// on POSIX; Ctrl-C, Ctrl-Break and closing the console on Windows. Holding
// them off is no file service, so these calls are not counted by the
// failure switch.
#pragma once

// Installs `handler` for them all, each handled with all of them held. It
// receives the signal's number (on Windows SIGINT for Ctrl-C, SIGBREAK 21
// for Ctrl-Break and SIGHUP 1 for a closed console); when it returns, the
// process goes on.
void host_catch_stop_signals(void (*handler)(int));

// They wait, pending, until unblocked: for a thread that never handles them.
void host_block_stop_signals();
void host_unblock_stop_signals();

// The same for a short step of the thread that handles them, without a
// system call where the host allows (POSIX): the handler, should a signal
// come meanwhile, returns at once, and the release runs it. Not nested.
void host_hold_stop_signals();
void host_release_stop_signals();

// From the handler: the signal's own default action is put back and it is
// sent again, so that the process ends as that signal ends it once the
// handler returns (on Windows at once, with status 128 + the signal).
void host_end_by_signal(int sig);
