// A one-line progress display on standard error, redrawn in place, shown
// only when standard error is a terminal and not asked to be quiet.
#pragma once
#include <chrono>
#include <cstdint>
#include <string>

struct progress_display {
    bool enabled = false;
    bool quiet = false;   // --quiet: no warning either (report.h's warn)
    bool active = false;  // between start and end
    bool drawn = false;   // the line is on the screen now
    uint64_t total = 0;
    long entries_total = -1;
    std::chrono::steady_clock::time_point started, last_draw;
};

// The line for `done` of `total` bytes and `entries` of `entries_total`
// (-1: not known) after `seconds`: the sizes and the rate by the one rule of
// byte_size.h, and the time left at that rate once a second has passed:
// "1.2 MiB of 5.0 MiB (24%), 3/88 entries, 1.1 MiB/s, 0:04 left".
std::string progress_text(uint64_t done, uint64_t total, long entries, long entries_total, double seconds);

// Decides once whether the display is shown, and keeps --quiet for the
// warnings printed around it.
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
