// A one-line progress display on standard error, redrawn in place, shown
// only when standard error is a terminal and not asked to be quiet.
#pragma once
#include <cstdint>

// Decides once whether the display is shown.
void progress_setup(bool quiet);

// Begins a display of `total_bytes`; `total_entries` of -1 when the count of
// entries is not known in advance (a set holds no entry count).
void progress_start(uint64_t total_bytes, long total_entries);
// Redraws at most ten times a second.
void progress_update(uint64_t done_bytes, long entries_done);
// Clears the line until the next update (before other output).
void progress_hide();
// Clears the line for good.
void progress_end();
