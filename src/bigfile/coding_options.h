// The values of --dict and --level, as every command that compresses takes
// them.
#pragma once
#include <string>

#include "dcl.h"
#include "bigfile/options.h"

// Their lines in a command's help.
#define DICTIONARY_AND_LEVEL_HELP                                  \
    "  --dict 1024|2048|4096 dictionary size (default 4096)\n"      \
    "  --level fast|default|best  compression effort (default: default)\n"

// --dict 1024|2048|4096 (default 4096) and --level fast|default|best
// (default: default); false with *error for any other value.
bool parse_dictionary_and_level(const parsed_options &opts, unsigned *dict, dcl_level *level, std::string *error);
