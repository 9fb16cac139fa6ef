// What the environment names, as host paths: not counted by the failure
// switch, since nothing is opened.
#pragma once
#include <string>
#include <vector>

// The variable's value (UTF-8 on a host whose environment holds
// characters); false when it is not set.
bool host_environment(const char *name, std::string *value);

// The separator a host path is written with between levels: "/" on POSIX,
// "\\" on Windows (which takes "/" too).
extern const char host_separator;

// Where a temporary working file may go, best first, before the current
// directory: TMP, then TMPDIR, then /tmp on POSIX; TMP, then TEMP, then the
// system's temporary directory on Windows. Only the variables that are set
// are listed; none is tested.
std::vector<std::string> host_temporary_directories();
