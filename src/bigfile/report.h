// Lines for the user: results on standard output, failures and warnings on
// standard error. Each clears the command's progress display first, so that
// a line never lands in the middle of it.
#pragma once
#include <string>

struct progress_display;

void say(progress_display *display, const char *format, ...) __attribute__((format(printf, 2, 3)));
// "bigfile: " and the message, on standard error.
void complain(progress_display *display, const char *format, ...) __attribute__((format(printf, 2, 3)));

// A stored name made safe for a terminal: control bytes as \xNN, the rest
// as stored (names may be in any code page).
std::string printable(const char *name);
std::string printable(const std::string &name);

// "1 entry", "3 entries".
std::string count_of(unsigned long long n, const char *one, const char *many);
