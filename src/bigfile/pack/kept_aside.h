// Old big files that a run replacing a set kept aside (swap.h) and that are
// still there. A run killed in the middle of its swap leaves them, and the
// set may then be part new, part old, these files the only copies of the
// old big files: every command that meets them says so and how to get the
// old set back, since nothing in their names says which set they were.
#pragma once
#include <string>
#include <vector>

struct progress_display;

// Tells, as warnings, of the kept-aside files among `names` (the listing of
// the directory `dir`, as the set's NAME spells it: "" or ending in a
// separator), for the set whose base name is `base`.
void tell_kept_aside(progress_display *shown, const std::string &dir, const std::string &base,
                     const std::vector<std::string> &names);

// The same for the set NAME, its directory listed here; a directory that
// cannot be listed tells nothing (the set's own reading says why).
void tell_kept_aside_of(progress_display *shown, const std::string &name);
