// What a walk of a tree found, told as pack tells it: each problem a line
// and their count, or the warnings, and the count of the names DOS could
// not hold in the summary.
#pragma once
#include "bigfile/pack/walk.h"

struct progress_display;

// The problems of a walk that did not end well, or its warnings; false
// when it did not end well (nothing may be written then).
bool pack_walk_told(progress_display *shown, walk_result walked, const pack_walk_report &report);

// The summary's line for the names DOS could not hold, when there were any.
void pack_warnings_counted(progress_display *shown, const pack_walk_report &report);
