#include "bigfile/progress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

using progress_clock = std::chrono::steady_clock;

static bool enabled;
static bool active;  // between start and end
static bool drawn;   // the line is on the screen now
static uint64_t total;
static long entries_total;
static progress_clock::time_point started;
static progress_clock::time_point last_draw;

void progress_setup(bool quiet) { enabled = !quiet && isatty(2); }

static void format_bytes(char *out, size_t size, double bytes) {
    if (bytes >= 1e9) snprintf(out, size, "%.2f GB", bytes / 1e9);
    else if (bytes >= 1e6) snprintf(out, size, "%.1f MB", bytes / 1e6);
    else if (bytes >= 1e3) snprintf(out, size, "%.1f kB", bytes / 1e3);
    else snprintf(out, size, "%.0f B", bytes);
}

static void draw(uint64_t done, long entries) {
    double seconds = std::chrono::duration<double>(progress_clock::now() - started).count();
    char done_text[32], total_text[32], rate_text[32];
    format_bytes(done_text, sizeof done_text, (double)done);
    format_bytes(total_text, sizeof total_text, (double)total);
    format_bytes(rate_text, sizeof rate_text, seconds > 0 ? (double)done / seconds : 0);
    int percent = total ? (int)(done * 100 / total) : 100;
    char entries_text[48];
    if (entries_total >= 0) snprintf(entries_text, sizeof entries_text, "%ld/%ld entries", entries, entries_total);
    else snprintf(entries_text, sizeof entries_text, "%ld entries", entries);
    // "\r" back to the start of the line, ESC [ K clears what an older,
    // longer line left behind.
    fprintf(stderr, "\r%s of %s (%d%%), %s, %s/s\033[K", done_text, total_text, percent, entries_text,
            rate_text);
    fflush(stderr);
    drawn = true;
}

void progress_start(uint64_t total_bytes, long total_entries) {
    if (!enabled) return;
    active = true;
    total = total_bytes;
    entries_total = total_entries;
    started = progress_clock::now();
    draw(0, 0);
    last_draw = started;
}

void progress_update(uint64_t done_bytes, long entries_done) {
    if (!active) return;
    progress_clock::time_point now = progress_clock::now();
    if (drawn && now - last_draw < std::chrono::milliseconds(100)) return;
    last_draw = now;
    draw(done_bytes > total ? total : done_bytes, entries_done);
}

void progress_hide() {
    if (!drawn) return;
    fputs("\r\033[K", stderr);
    fflush(stderr);
    drawn = false;
}

void progress_end() {
    progress_hide();
    active = false;
}
