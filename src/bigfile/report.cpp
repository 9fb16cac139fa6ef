#include "bigfile/report.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "set/cp437.h"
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

// The length of the well-formed UTF-8 sequence at p and its code point in
// *cp; 0 when none begins there. A NUL is never a continuation byte, so the
// end of the string stops it.
static size_t utf8_sequence(const unsigned char *p, uint32_t *cp) {
    auto in = [](unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; };
    size_t n;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (in(p[0], 0xC2, 0xDF)) n = 2;
    else if (in(p[0], 0xE0, 0xEF)) {
        n = 3;
        if (p[0] == 0xE0) low = 0xA0;
        if (p[0] == 0xED) high = 0x9F;
    } else if (in(p[0], 0xF0, 0xF4)) {
        n = 4;
        if (p[0] == 0xF0) low = 0x90;
        if (p[0] == 0xF4) high = 0x8F;
    } else return 0;
    if (!in(p[1], low, high)) return 0;
    for (size_t i = 2; i < n; ++i)
        if (!in(p[i], 0x80, 0xBF)) return 0;
    uint32_t v = p[0] & (0xFF >> (n + 1));
    for (size_t i = 1; i < n; ++i) v = v << 6 | (p[i] & 0x3F);
    *cp = v;
    return n;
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
    while (*p) {
        uint32_t cp = 0;
        size_t n = *p < 0x80 ? 1 : utf8_sequence(p, &cp);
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
    for (const unsigned char *p = (const unsigned char *)shown.c_str(); *p; ++width) {
        uint32_t cp;
        size_t n = *p < 0x80 ? 1 : utf8_sequence(p, &cp);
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
