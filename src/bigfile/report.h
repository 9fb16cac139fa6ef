// Lines for the user: results on standard output, failures and warnings on
// standard error. Each clears the command's progress display first, so that
// a line never lands in the middle of it.
#pragma once
#include <string>

struct progress_display;

void say(progress_display *display, const char *format, ...) __attribute__((format(printf, 2, 3)));
// "bigfile: " and the message, on standard error.
void complain(progress_display *display, const char *format, ...) __attribute__((format(printf, 2, 3)));

// A stored name made safe for a terminal: each byte of a control as \xNN
// (C0 and DEL; C1 as a raw byte or in UTF-8; the bidirectional controls
// U+202A-U+202E and U+2066-U+2069 in UTF-8), the rest as stored (names may
// be in any code page).
std::string printable(const char *name);
std::string printable(const std::string &name);

// A stored name as the commands show it: its bytes read as code page 437
// and turned into UTF-8 (as extract names the file), or with raw_names as
// stored; then made printable.
std::string shown_name(const std::string &stored, bool raw_names);

// The characters a terminal shows for text that printable made: one for
// each UTF-8 character and one for each byte that begins none.
size_t shown_width(const std::string &shown);

// The shown text followed by spaces up to `width` characters.
std::string padded(const std::string &shown, size_t width);

// "1 entry", "3 entries".
std::string count_of(unsigned long long n, const char *one, const char *many);
