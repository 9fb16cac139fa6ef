// Facts of the paths a set stores and names: which are unsafe, and the
// names of a set's big files.
#pragma once
#include <string>

// True when a DOS path has a ".." level ("\\" and "/" both separate levels,
// and a leading drive ends a level as the root does).
bool path_is_unsafe(const char *dos_path);

// The name of big file `index` of a set: the base name, a dot and three
// decimal digits (NAME.000 to NAME.999).
std::string big_file_name(const std::string &base, int index);

// True when the key of a path names a big file of a set of `count` big
// files (NAME.000 up to the count) whose big file 0 has `first_key`: writing
// there would destroy the set. Keys say which paths name one file (the host
// layer's host_dos_path_key), and digits have no case.
bool key_names_big_file(const std::string &path_key, const std::string &first_key, int count);
