// Text that a library's log hands over a piece at a time (libfuse gives
// some of its lines as several calls, the text and then its newline), taken
// as whole lines, so that each may be written at once and no other output
// lands inside one.
#pragma once
#include <string>
#include <vector>

struct log_lines {
    std::string pending;  // the start of a line not yet ended
};

// The lines that `piece` ends, each without its newline.
std::vector<std::string> log_lines_add(log_lines *lines, const std::string &piece);

// What is left without a newline, as a last line ("" when nothing is).
std::string log_lines_rest(log_lines *lines);
