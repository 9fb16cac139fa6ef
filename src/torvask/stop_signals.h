// SIGINT, SIGTERM, SIGHUP and SIGPIPE (standard output's reader gone, as in
// "torvask S 4 | head -1"): the run stops at once with status 128 + the
// signal, deleting the temporary working file if it made it and the
// destination it is writing, so that no part of a file is left under its
// name; the big files stay as they are, since they are deleted only at the
// end.
#pragma once

// Installs the handler for the four signals.
void catch_stop_signals();

// The four signals wait, pending, until released; a signal that waits when
// the run ends is not acted on.
void hold_stop_signals();
void release_stop_signals();

// The run has made the temporary working file of that host name: a signal
// from now on deletes it. Called with the signals held, so that no signal
// comes between the creation and this.
void temporary_made(const char *host_name);
// The temporary working file is no longer the run's to delete.
void temporary_gone();

struct host_written;
// The run is writing this destination (opened with the signals held): a
// signal from now on deletes it, until it is written whole.
void destination_begun(const host_written *where);
void destination_done();
