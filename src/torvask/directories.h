// Creation of the listed directories, level by level, before any entry is
// extracted.
#pragma once

// Makes every level of the path that does not exist yet: 0, or 1 when a
// level cannot be created (the path is then left cut just behind it).
int make_directory_path(char *path);

// Makes every listed directory; returns only when all exist.
void create_directories();
