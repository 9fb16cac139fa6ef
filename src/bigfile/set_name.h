// The NAME of a set as a command takes it: "GAME" or one of its big files,
// "GAME.000" or "GAME.007" (as a file manager or a drag and drop hands it
// over). A set's base name holds no dot, so the two never mean different
// sets.
#pragma once
#include <string>

// NAME without a last ".NNN" (three digits) after its directory part.
std::string set_name_argument(const std::string &given);
