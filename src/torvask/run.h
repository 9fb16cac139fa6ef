// The unpacking run: command line, set-up and the entry loop.
#pragma once

// Reads the count argument: leading blanks and tabs, one optional sign, then
// decimal digits up to the first non-digit; anything else first gives 0.
// Values beyond the int range are clamped, so "however large" stays large.
long parse_count(const char *text);

// The whole run; returns the exit status, or ends the process on a failure.
int torvask_run(int argc, char **argv);
