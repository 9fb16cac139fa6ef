// SIGINT, SIGTERM, SIGHUP and SIGPIPE (when not ignored) during extract: the files on their way (under
// their temporary names, whichever thread writes them) are deleted, and the
// run ends at once with status 128 + the signal. No file under its final name is ever left part-written,
// since each takes that name only once it is complete.
#pragma once

// Installs the handler for the four signals.
void interrupt_catch();

// The four signals wait, pending, until released, so that no signal comes
// between a step on the file system and the record of it.
void interrupt_hold();
void interrupt_release();
