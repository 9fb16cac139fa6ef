// A one-line progress display on standard error, redrawn in place, shown
// only when standard error is a terminal and not asked to be quiet.
#pragma once
#include <chrono>
#include <cstdint>

struct progress_display {
    bool enabled = false;
    bool active = false;  // between start and end
    bool drawn = false;   // the line is on the screen now
    uint64_t total = 0;
    long entries_total = -1;
    std::chrono::steady_clock::time_point started, last_draw;
};

// Decides once whether the display is shown.
void progress_setup(progress_display *display, bool quiet);

// Begins a display of `total_bytes`; `total_entries` of -1 when the count of
// entries is not known in advance (a set holds no entry count).
void progress_start(progress_display *display, uint64_t total_bytes, long total_entries);
// Redraws at most ten times a second.
void progress_update(progress_display *display, uint64_t done_bytes, long entries_done);
// Clears the line until the next update (before other output).
void progress_hide(progress_display *display);
// Clears the line for good.
void progress_end(progress_display *display);
