/*
 * Redraws one terminal line with bytes done, percentage, entries and the average rate since the
 * start. Setup decides whether start may activate the display, and updates do nothing until it
 * has. Hiding the line clears the drawn flag, so the next update redraws at once instead of
 * waiting out the interval; ending also deactivates the display.
 */
#include "bigfile/progress.h"

#include <cstdio>

#include "host/process.h"

using progress_clock = std::chrono::steady_clock;

void progress_setup(progress_display *d, bool quiet) { d->enabled = !quiet && host_is_terminal(stderr); }

static void format_bytes(char *out, size_t size, double bytes) {
    if (bytes >= 1e9) snprintf(out, size, "%.2f GB", bytes / 1e9);
    else if (bytes >= 1e6) snprintf(out, size, "%.1f MB", bytes / 1e6);
    else if (bytes >= 1e3) snprintf(out, size, "%.1f kB", bytes / 1e3);
    else snprintf(out, size, "%.0f B", bytes);
}

static void draw(progress_display *d, uint64_t done, long entries) {
    double seconds = std::chrono::duration<double>(progress_clock::now() - d->started).count();
    char done_text[32], total_text[32], rate_text[32];
    format_bytes(done_text, sizeof done_text, (double)done);
    format_bytes(total_text, sizeof total_text, (double)d->total);
    format_bytes(rate_text, sizeof rate_text, seconds > 0 ? (double)done / seconds : 0);
    // Truncated, so 999 of 1000 bytes shows 99%; a total of 0 shows 100% and avoids dividing by
    // zero.
    int percent = d->total ? (int)(done * 100 / d->total) : 100;
    char entries_text[48];
    if (d->entries_total >= 0)
        snprintf(entries_text, sizeof entries_text, "%ld/%ld entries", entries, d->entries_total);
    else snprintf(entries_text, sizeof entries_text, "%ld entries", entries);
    // "\r" back to the start of the line, ESC [ K clears what an older,
    // longer line left behind.
    fprintf(stderr, "\r%s of %s (%d%%), %s, %s/s\033[K", done_text, total_text, percent, entries_text,
            rate_text);
    fflush(stderr);
    d->drawn = true;
}

void progress_start(progress_display *d, uint64_t total_bytes, long total_entries) {
    if (!d->enabled) return;
    d->active = true;
    d->total = total_bytes;
    d->entries_total = total_entries;
    d->started = progress_clock::now();
    draw(d, 0, 0);
    d->last_draw = d->started;
}

void progress_update(progress_display *d, uint64_t done_bytes, long entries_done) {
    if (!d->active) return;
    progress_clock::time_point now = progress_clock::now();
    if (d->drawn && now - d->last_draw < std::chrono::milliseconds(100)) return;
    d->last_draw = now;
    // Clamped to the total so that the percentage cannot pass 100.
    draw(d, done_bytes > d->total ? d->total : done_bytes, entries_done);
}

void progress_hide(progress_display *d) {
    // With no line on the screen nothing is written, which keeps escape codes out of redirected
    // output.
    if (!d->drawn) return;
    fputs("\r\033[K", stderr);
    fflush(stderr);
    d->drawn = false;
}

void progress_end(progress_display *d) {
    progress_hide(d);
    d->active = false;
}
