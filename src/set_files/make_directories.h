// A listed directory made on the host, level by level.
#pragma once

// What a level of a directory path that is a symlink counts as: a level
// present (the host follows it; then a last level that is a file is
// refused, its making failing), or one refused, whose making then fails
// (and then any other entry of the name counts as present, as the original
// tool took it).
struct dos_tree;

enum linked_levels { LINKED_LEVELS_FOLLOWED, LINKED_LEVELS_REFUSED };

// Makes every level of the DOS path that does not exist yet: 0, or 1 when a
// level cannot be created (the path is then left cut just behind it). A
// leading separator stands for the root, which is never tested or made.
int make_directory_path(dos_tree *tree, char *dos_path, linked_levels links);
