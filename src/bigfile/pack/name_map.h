// --map FILE: the names --dos-names=shorten made, as a file of two columns
// that a script can read back.
#pragma once
#include <string>
#include <vector>

#include "bigfile/failure.h"
#include "bigfile/pack/walk.h"

// A line for each name: its stored path (code page 437 in UTF-8, or the
// bytes with raw_names), a tab, its path below the set's top as the host
// names it, "/" between levels, with "\\" written "\\\\", a tab "\\t" and a
// line feed "\\n", so that every line is one name.
std::string name_map_text(const std::vector<pack_rename> &renamed, bool raw_names);

// Writes the text to `path`, in place of a file there (never of anything
// else); false with *error.
bool write_name_map(const std::string &path, const std::string &text, failure *error);
