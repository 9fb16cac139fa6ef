// Big-file sets for the whole-run measure: one NAME.000 holding every entry.
#pragma once
#include <string>
#include <vector>

// Writes a set of the plain files (compressed with StormLib's implode,
// binary, dictionary 4096), one directory per class, and prints a manifest
// line "DIR/ENTRY SOURCE" per entry. Returns the exit status.
int make_set(const std::string &set_path, const std::vector<std::string> &files);

// Decodes every entry of a one-file set in memory with our decoder and writes
// it below dir, as the tool would; prints the time of each phase. Returns the
// exit status.
int write_files(const std::string &dir, const std::string &set_path);
