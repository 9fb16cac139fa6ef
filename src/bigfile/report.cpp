#include "bigfile/report.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "text/cp437.h"
#include "text/utf8.h"
#include "bigfile/progress.h"

void say(progress_display *display, const char *format, ...) {
    progress_hide(display);
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
}

void complain(progress_display *display, const char *format, ...) {
    progress_hide(display);
    fputs("bigfile: ", stderr);
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
}

// C1 controls, and the bidirectional embeddings, overrides and isolates
// that would reorder the rest of the line on a terminal.
static bool hidden_control(uint32_t cp) {
    return (cp >= 0x80 && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

static void escape(std::string *out, const unsigned char *p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        char esc[8];
        snprintf(esc, sizeof esc, "\\x%02X", p[i]);
        *out += esc;
    }
}

std::string printable(const char *name) {
    std::string out;
    const unsigned char *p = (const unsigned char *)name;
    for (const unsigned char *end = p + strlen(name); p < end;) {
        uint32_t cp = 0;
        size_t n = utf8_decode((const char *)p, (size_t)(end - p), &cp);
        bool control = *p < 0x20 || *p == 0x7F || (n > 1 && hidden_control(cp)) || (n == 0 && *p <= 0x9F);
        // A byte that begins no UTF-8 sequence stands alone: a code page's
        // character, or a raw C1 control.
        if (n == 0) n = 1;
        if (control) escape(&out, p, n);
        else out.append((const char *)p, n);
        p += n;
    }
    return out;
}

std::string printable(const std::string &name) { return printable(name.c_str()); }

std::string shown_name(const std::string &stored, bool raw_names) {
    return printable(raw_names ? stored : cp437_to_utf8(stored));
}

size_t shown_width(const std::string &shown) {
    size_t width = 0;
    // As printable reads it: up to a NUL.
    for (const char *p = shown.c_str(), *end = p + strlen(p); p < end; ++width) {
        uint32_t cp;
        size_t n = utf8_decode(p, (size_t)(end - p), &cp);
        p += n ? n : 1;
    }
    return width;
}

std::string padded(const std::string &shown, size_t width) {
    size_t have = shown_width(shown);
    return have < width ? shown + std::string(width - have, ' ') : shown;
}

std::string count_of(unsigned long long n, const char *one, const char *many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}
