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

// True when a DOS path names a big file of the set `base` of `count` big
// files (NAME.000 up to the count), levels compared as the host matches
// them: writing there would destroy the set.
bool dos_path_names_big_file(const char *dos_path, const std::string &base, int count);
