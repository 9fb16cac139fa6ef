// A set changed: the entries of the new set, each an old one kept as its
// compressed bytes or a file of the host compressed now, with the
// directory list rebuilt to match them; then written and put in place as
// pack --force puts a set (write_set.h, swap.h), or with --dry-run only
// told. What every command that changes a set shares.
#pragma once
#include <string>
#include <vector>

#include "bigfile/change/old_set.h"
#include "bigfile/options.h"
#include "bigfile/pack/settings.h"
#include "bigfile/pack/walk.h"
#include "bigfile/pack/write_set.h"

enum change_kind { CHANGE_KEPT, CHANGE_ADDED, CHANGE_REPLACED };

// An entry of the new set.
struct change_entry {
    change_kind kind;
    long old = -1;   // kept: the old entry copied
    long file = -1;  // added or replaced: the file of the walked tree
};

// One run of a command that changes a set.
struct change_run {
    const char *command;
    std::string name, dir, base;  // NAME, its directory part and its base name
    bool dry_run = false, quiet = false, raw_names = false;
    pack_run out;     // the new set; its output names where it goes
    old_set old;
    pack_tree walked;  // the files to compress, as the walk found them
    std::vector<change_entry> entries;
    // In the new set's list even without an entry: the empty directories
    // (the old set's, and those of the tree walked), stored paths.
    std::vector<std::string> empty_directories;
    std::vector<long> deleted;  // the old entries left out
    // Sort the new set's entries and directories as pack orders a tree's
    // (by level, each by its bytes as written to the host), rather than
    // keep the old set's order.
    bool sorted = false;
};

// The options every such command takes: --dry-run, --wait, --quiet and
// --help (--raw-names, which every command takes, reads and shows the
// names as stored); ends with an entry whose name is null.
extern const option_def change_options[];
// Their lines in a command's help.
extern const char change_help[];
// The line of --raw-names where no name is stored.
extern const char change_raw_names_help[];

// Takes NAME (checked as pack checks it), then, unless a dry run, the
// set's lock as pack does; then reads the old set. Returns the exit status
// of a failure once told, else 0; with -1 the run holds nothing.
int change_open(change_run *run, const parsed_options &opts, bool may_be_absent);

// Every old entry, kept, and the empty directories.
void change_keep_all(change_run *run);

// The empty directories listed in the new set: the old set's (with
// `walked_only`, those the walked tree lists alone) and the walked tree's.
void change_keep_empty_directories(change_run *run, bool walked_only);

// Writes the new set and puts it in place, or with --dry-run tells what
// would change; the summary follows unless quiet. `big_file_size` cuts it.
// Returns the exit status; the lock is let go.
int change_finish(change_run *run, const pack_settings &settings, uint64_t big_file_size, unsigned jobs);

// Lets the lock go (after change_open, when change_finish is not reached).
void change_close(change_run *run);

// The stored path of a walked file.
std::string walked_path(const pack_tree &tree, const pack_file &file);
// Which host file the walked file `file` names as an entry (inspect_host_key).
std::string change_walked_key(const change_run *run, size_t file);

// The options of the commands that compress files (add, update) as pack
// takes them, and --volume-size (0 when not given); false with *error.
bool change_parse_packing(const parsed_options &opts, pack_settings *settings, unsigned *jobs,
                          uint64_t *big_file_size, std::string *error);
// Their help lines, then those of change_options.
void change_packing_help();
