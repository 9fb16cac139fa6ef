#include "bigfile/report.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "text/cp437.h"
#include "text/utf8.h"
#include "bigfile/commands.h"
#include "bigfile/failure.h"
#include "bigfile/progress.h"

// Standard output is one per process, as its buffer is: the first write
// that fails is kept here, so that the walks stop and the command ends by
// saying why (standard_output_finish).
static int standard_output_error = 0;
static bool standard_output_told = false;  // extract --stdout says it itself

static void note_written(bool ok) {
    if (!ok && standard_output_error == 0) standard_output_error = errno != 0 ? errno : EIO;
}

std::string formatted_text(const char *format, va_list args) {
    va_list again;
    va_copy(again, args);
    int n = vsnprintf(nullptr, 0, format, args);
    std::string text(n > 0 ? (size_t)n : 0, '\0');
    if (n > 0) vsnprintf(&text[0], (size_t)n + 1, format, again);
    va_end(again);
    return text;
}

void say(progress_display *display, const char *format, ...) {
    if (display) progress_hide(display);
    if (standard_output_error) return;  // nothing more reaches it
    va_list args;
    va_start(args, format);
    std::string text = printable_lines(formatted_text(format, args));
    va_end(args);
    errno = 0;
    note_written(fwrite(text.data(), 1, text.size(), stdout) == text.size() && fflush(stdout) == 0);
}

void complain(progress_display *display, const char *format, ...) {
    if (display) progress_hide(display);
    va_list args;
    va_start(args, format);
    std::string text = "bigfile: " + printable_lines(formatted_text(format, args));
    va_end(args);
    fputs(text.c_str(), stderr);
}

void warn(progress_display *display, const char *format, ...) {
    if (display && display->quiet) return;
    if (display) progress_hide(display);
    va_list args;
    va_start(args, format);
    std::string text = "bigfile: warning: " + printable_lines(formatted_text(format, args));
    va_end(args);
    fputs(text.c_str(), stderr);
}

bool standard_output_failed() { return standard_output_error != 0; }

void standard_output_failure_told() { standard_output_told = true; }

int standard_output_finish(int status) {
    errno = 0;
    note_written(fflush(stdout) == 0 && !ferror(stdout));
    if (!standard_output_error || standard_output_told) return status;
    failure why{"cannot write to standard output", "", standard_output_error};
    complain(nullptr, "%s\n", failure_words(why).c_str());
    return status == 0 ? EXIT_DATA_ERROR : status;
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

// Escapes the controls of text that ends at its first NUL; a line feed too
// unless `lines`.
static std::string escaped(const char *text, bool lines) {
    std::string out;
    const unsigned char *p = (const unsigned char *)text;
    for (const unsigned char *end = p + strlen(text); p < end;) {
        uint32_t cp = 0;
        size_t n = utf8_decode((const char *)p, (size_t)(end - p), &cp);
        bool control = *p < 0x20 || *p == 0x7F || (n > 1 && hidden_control(cp)) || (n == 0 && *p <= 0x9F);
        if (lines && *p == '\n') control = false;
        // A byte that begins no UTF-8 sequence stands alone: a code page's
        // character, or a raw C1 control.
        if (n == 0) n = 1;
        if (control) escape(&out, p, n);
        else out.append((const char *)p, n);
        p += n;
    }
    return out;
}

std::string printable(const char *name) { return escaped(name, false); }

std::string printable(const std::string &name) { return printable(name.c_str()); }

std::string printable_lines(const std::string &text) { return escaped(text.c_str(), true); }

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
