// Lines for the user: results on standard output, failures and warnings on
// standard error. Each clears the command's progress display first (when
// given one), so that a line never lands in the middle of it, and escapes
// every control but the line feed (printable_lines), so that no name from a
// file system, a set or the command line reaches the terminal raw, whichever
// path printed it.
#pragma once
#include <cstdarg>
#include <string>

struct progress_display;

void say(progress_display *display, const char *format, ...) __attribute__((format(printf, 2, 3)));
// "bigfile: " and the message, on standard error.
void complain(progress_display *display, const char *format, ...) __attribute__((format(printf, 2, 3)));
// "bigfile: warning: " and the message, on standard error; nothing when the
// command's display was set up with --quiet, which leaves the errors alone.
void warn(progress_display *display, const char *format, ...) __attribute__((format(printf, 2, 3)));
// The text a printf format makes of its arguments, for a line built first.
std::string formatted_text(const char *format, va_list args);

// True once a write to standard output has failed: say() writes nothing more
// and the walks stop after their entry.
bool standard_output_failed();
// At a command's end: standard output written out; when it failed, "bigfile:
// cannot write to standard output: REASON" and a status of at least 1.
int standard_output_finish(int status);
// The command has said itself that standard output failed (extract
// --stdout, whose data goes there): the end adds no second line.
void standard_output_failure_told();

// A stored name made safe for a terminal: each byte of a control as \xNN
// (C0 and DEL; C1 as a raw byte or in UTF-8; the bidirectional controls
// U+202A-U+202E and U+2066-U+2069 in UTF-8), the rest as stored (names may
// be in any code page).
std::string printable(const char *name);
std::string printable(const std::string &name);
// Text of several lines made safe the same way, its line feeds kept.
std::string printable_lines(const std::string &text);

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
