#include "bigfile/report.h"

#include <cstdarg>
#include <cstdio>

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

std::string printable(const char *name) {
    std::string out;
    for (const unsigned char *p = (const unsigned char *)name; *p; ++p) {
        if (*p < 0x20 || *p == 0x7F) {
            char esc[8];
            snprintf(esc, sizeof esc, "\\x%02X", *p);
            out += esc;
        } else {
            out += (char)*p;
        }
    }
    return out;
}

std::string printable(const std::string &name) { return printable(name.c_str()); }

std::string count_of(unsigned long long n, const char *one, const char *many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}
