/*
 * Keeps one status line on standard error up to date while bytes are processed. progress_setup
 * comes first, then progress_start, updates and progress_end; when the display is not enabled,
 * start leaves it inactive and the later calls do nothing. Each redraw builds its text from the
 * totals given at the start and the time passed since then.
 */
#include "bigfile/progress.h"

#include <cstdio>

#include "bigfile/byte_size.h"
#include "bigfile/report.h"
#include "host/process.h"

using progress_clock = std::chrono::steady_clock;

void progress_setup(progress_display *d, bool quiet) {
    d->quiet = quiet;
    d->enabled = !quiet && host_is_terminal(stderr);
}

// "0:04", "12:30", "1:02:03".
static std::string clock_text(double seconds) {
    // Rounded before it is split, so 59.6 seconds gives "1:00" and not "0:60".
    unsigned long long s = (unsigned long long)(seconds + 0.5);
    char text[40];
    if (s >= 3600) snprintf(text, sizeof text, "%llu:%02llu:%02llu", s / 3600, s / 60 % 60, s % 60);
    else snprintf(text, sizeof text, "%llu:%02llu", s / 60, s % 60);
    return text;
}

std::string progress_text(uint64_t done, uint64_t total, long entries, long entries_total, double seconds) {
    double rate = seconds > 0 ? (double)done / seconds : 0;
    // An empty total counts as complete, which also avoids dividing by zero. The division rounds
    // down, so 100 appears only once `done` reaches `total`.
    int percent = total ? (int)(done * 100 / total) : 100;
    std::string text = byte_size_text((double)done) + " of " + byte_size_text((double)total) + " (" +
                       std::to_string(percent) + "%), ";
    if (entries_total >= 0)
        text += std::to_string(entries) + "/" + count_of((unsigned long long)entries_total, "entry", "entries");
    else text += count_of((unsigned long long)entries, "entry", "entries");
    text += ", " + byte_size_text(rate) + "/s";
    // The rate of the first moments says little of the rest.
    if (seconds >= 1 && rate > 0 && done < total) text += ", " + clock_text((double)(total - done) / rate) + " left";
    return text;
}

static void draw(progress_display *d, uint64_t done, long entries) {
    double seconds = std::chrono::duration<double>(progress_clock::now() - d->started).count();
    // "\r" back to the start of the line, ESC [ K clears what an older,
    // longer line left behind.
    fprintf(stderr, "\r%s\033[K", progress_text(done, d->total, entries, d->entries_total, seconds).c_str());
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
    // A hidden line is redrawn by the next update without waiting; only a visible one is held to
    // the interval.
    if (d->drawn && now - d->last_draw < std::chrono::milliseconds(100)) return;
    d->last_draw = now;
    // Capped so that the percentage cannot pass 100 when more bytes are reported than were
    // announced.
    draw(d, done_bytes > d->total ? d->total : done_bytes, entries_done);
}

void progress_hide(progress_display *d) {
    if (!d->drawn) return;
    fputs("\r\033[K", stderr);
    fflush(stderr);
    d->drawn = false;
}

void progress_end(progress_display *d) {
    progress_hide(d);
    d->active = false;
}
