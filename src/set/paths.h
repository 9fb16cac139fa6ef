// Facts of the paths a set stores and names: which are unsafe, how a listed
// directory is made level by level, and the names of a set's big files.
#pragma once
#include <string>

// True when a DOS path has a ".." level ("\\" and "/" both separate levels,
// and a leading drive ends a level as the root does).
bool path_is_unsafe(const char *dos_path);

// What a level of a directory path that is a symlink counts as: a level
// present (the host follows it), or one refused, whose making then fails.
enum linked_levels { LINKED_LEVELS_FOLLOWED, LINKED_LEVELS_REFUSED };

// Makes every level of the DOS path that does not exist yet: 0, or 1 when a
// level cannot be created (the path is then left cut just behind it). A
// leading separator stands for the root, which is never tested or made.
int make_directory_path(char *dos_path, linked_levels links);

// The name of big file `index` of a set: the base name, a dot and three
// decimal digits (NAME.000 to NAME.999).
std::string big_file_name(const std::string &base, int index);

// True when the key of a path names a big file of a set of `count` big
// files (NAME.000 up to the count) whose big file 0 has `first_key`: writing
// there would destroy the set. Keys say which paths name one file (the host
// layer's host_dos_path_key), and digits have no case.
bool key_names_big_file(const std::string &path_key, const std::string &first_key, int count);
