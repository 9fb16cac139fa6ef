// What a walk of a tree found, told as pack tells it: each problem a line
// and their count, or the warnings, what was left out and the names made
// short, and their counts in the summary.
#pragma once
#include <string>

#include "bigfile/pack/walk.h"

struct progress_display;

// The problems of a walk by those rules that did not end well, and whether
// --skip-unstorable would leave them out ("add stopped: ...", as the rules
// name the command); or its warnings and what it left out on standard
// error, and each name made short on standard output (shown as stored, or
// with raw_names as the bytes are). False when it did not end well
// (nothing may be written then).
bool pack_walk_told(progress_display *shown, walk_result walked, const pack_walk_report &report,
                    const pack_walk_rules &rules);

// The summary's lines for the names DOS could not hold, the names made
// short (and the map they were written to, when not ""), and what was left
// out, each when there were any.
void pack_warnings_counted(progress_display *shown, const pack_walk_report &report, const std::string &map = "");
