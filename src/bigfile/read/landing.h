// Where extract puts an entry below the extraction directory: its stored
// path, less its first levels with --strip-components N, or its last level
// alone with --flat (every file in the extraction directory itself).
#pragma once
#include <string>

struct landing_rule {
    unsigned strip = 0;  // leading levels left out
    bool flat = false;   // only the last level kept
};

// The DOS path that a stored path (an entry's destination or a listed
// directory, its levels as written) lands as: "\\" between its levels, and
// "" when no level is left of it (then nothing of it is made). Without
// either option, the path as it is.
std::string landing_path(const landing_rule &rule, const std::string &dos_path);

// A listed directory's path below the extraction directory: none with
// --flat, where no directory is made.
std::string landing_directory(const landing_rule &rule, const std::string &dos_path);
