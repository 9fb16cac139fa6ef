// A host directory named on the command line, made with its missing parents
// as "mkdir -p" makes them.
#pragma once
#include <string>

#include "bigfile/failure.h"

// True when the host path is a directory now, symlinks followed; false with
// *why when a level exists and is not a directory, or cannot be made.
bool make_host_directory_path(const std::string &path, failure *why);
