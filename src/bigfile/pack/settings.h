// The options that say how pack reads a tree, compresses it and cuts the
// set, shared by every command that writes one: their tables, their help
// lines and their parsers.
#pragma once
#include <cstdint>
#include <string>

#include "bigfile/options.h"
#include "bigfile/pack/encode.h"
#include "bigfile/pack/walk.h"

struct pack_output;

// --auto, --binary, --ascii, --dict, --level and --jobs (-j); ends with an
// entry whose name is null.
extern const option_def pack_coding_options[];
// Their lines in a command's help.
extern const char pack_coding_help[];
// The line of --volume-size, with the default as pack has it.
extern const char pack_volume_size_help[];

// A floppy of 1.44M, 1457664 bytes.
constexpr uint64_t DEFAULT_BIG_FILE_SIZE = 1457664;
// A FAT file holds at most 4 GB - 1.
constexpr uint64_t MAX_BIG_FILE_SIZE = 4294967295u;

// The coding, dictionary, level and jobs given; false with *error.
bool parse_pack_settings(const parsed_options &opts, pack_settings *settings, unsigned *jobs, std::string *error);

// --volume-size, `fallback` when it is not given; false with *error.
bool parse_big_file_size(const parsed_options &opts, uint64_t fallback, uint64_t *big_file_size, std::string *error);

// --exclude, --dos-names, --raw-names, -L, --follow-outside and
// --skip-unstorable: what pack takes from a tree and how it names it; ends
// with an entry whose name is null.
extern const option_def pack_name_options[];
// Their lines in a command's help (--dos-names=shorten is pack's own).
extern const char pack_name_help[];

// Whether those options' values are good; --dos-names=shorten only where
// `shorten` (a command that names a whole tree). False with *error.
bool check_pack_name_options(const parsed_options &opts, bool shorten, std::string *error);

// The paths a walk starts from, -C's DIR and the arguments after NAME (the
// usage calls them `what`), none an empty name (check_path_options); below
// DIR, "" is DIR itself, as "." is. False with *error.
bool check_walk_paths(const parsed_options &opts, const char *what, std::string *error);

// The walk's rules from those options, once checked, for `command` (as its
// messages name it); the set being written in `output` is left out of the
// walk.
pack_walk_rules pack_rules_from(const parsed_options &opts, pack_output *output, const char *command);
