// What to pack, from the inputs the user names: the set's directories as it
// lists them and its files as entries, in one stable order, with every
// refusal found before anything is written. Pack walks its inputs here, and
// so may any command that takes paths the way pack does.
//
// Order: the names of each directory sorted by byte order; a directory's
// contents come where its name sorts, right after the directory itself
// (depth first). A directory is listed when it holds files or is empty; one
// that holds only sub-directories is made on the way to them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "bigfile/failure.h"

struct pack_file {
    std::string path;          // its host path, opened as it is and shown in messages
    std::string name;          // the entry's file name
    uint8_t directory_index;   // 0: the set's top; else the list number
    uint64_t size;
    uint64_t device, inode;    // the file the walk saw, which is the one packed
    uint64_t modified, changed;  // its times then: a file is packed only if they hold
    bool through_link = false;   // `path` is a symlink, followed to the file (-L)
};

struct pack_tree {
    std::vector<std::string> directories;  // DOS form, "\\" between levels
    std::vector<pack_file> files;
    uint64_t total_size = 0;
};

// What the user names: the paths as given, and with `below` (pack's -C DIR)
// the directory they are relative to.
struct pack_inputs {
    std::vector<std::string> paths;
    bool below_given = false;
    std::string below;
    // One directory alone is the tree below it (pack NAME DIR, as pack
    // has always stored it); else it is stored by its name as any input.
    bool one_directory_below = false;
};
// Where the inputs' stored paths begin:
// - one directory, no -C and one_directory_below: the tree below it (its
//   own name not stored);
// - otherwise each input by its name, with all below it, as a path below
//   the set's top: its last level alone without -C, its whole path below
//   DIR with -C (inputs that climb out of DIR or are absolute are refused);
//   -C DIR alone, or the input ".", is the tree below DIR.
// An input named is followed when it is a symlink; what lies below it is
// not, unless follow_links.

// Whether the walk leaves out `name` in the directory (device, inode):
// true for the files of the set being written, when it lies in the tree.
typedef bool (*pack_leave_out_fn)(void *ctx, uint64_t device, uint64_t inode, const std::string &name);
// Whether the file (device, inode) is one of the set being written, which
// a followed symlink may reach from anywhere.
typedef bool (*pack_leave_out_file_fn)(void *ctx, uint64_t device, uint64_t inode);

enum pack_dos_names {
    PACK_DOS_NAMES_WARN,     // names DOS could not hold packed, with a warning each
    PACK_DOS_NAMES_REFUSE,   // refused (--dos-names)
    PACK_DOS_NAMES_SHORTEN,  // made short names (--dos-names=shorten, short_names.h)
};

struct pack_walk_rules {
    // The command that walks, as its messages name it: "cannot add PATH",
    // "add stopped".
    std::string command = "pack";
    pack_leave_out_fn leave_out = nullptr;
    pack_leave_out_file_fn leave_out_file = nullptr;
    void *leave_out_ctx = nullptr;  // of both
    // Patterns (pattern.h) matched against the path below the set's top,
    // "/" between levels, as the host names it; what matches is not
    // walked, a directory with all below it.
    std::vector<std::string> excludes;
    bool raw_names = false;  // host bytes stored as they are, not as code page 437
    pack_dos_names dos_names = PACK_DOS_NAMES_WARN;
    // The command takes --dos-names=shorten, so a name too long says so.
    bool shorten_offered = true;
    // A symlink below an input is packed as what it points to (-L): when
    // that lies inside the inputs, or anywhere with follow_outside. One to
    // nothing, one that leaves the inputs and one to a directory it lies in
    // (a loop) cannot be stored.
    bool follow_links = false;
    bool follow_outside = false;
    // What cannot be stored is left out, a line each in `skipped`, instead
    // of refused: symlinks (but with -L those it may follow), special
    // files, names the set cannot carry or DOS could not hold where they
    // are refused, each later name of a case clash, paths too long. What
    // could not be read, and more than 64 directories, are still refused.
    bool skip_unstorable = false;
};

// A name stored otherwise than the host names it (PACK_DOS_NAMES_SHORTEN).
struct pack_rename {
    std::string stored;  // its stored path, DOS form
    std::string host;    // its path below the set's top as the host names it, "/" between levels
};

struct pack_walk_report {
    std::vector<failure> problems;      // a line each, in walk order
    std::vector<std::string> warnings;  // names DOS could not hold, packed
    std::vector<std::string> skipped;   // what skip_unstorable left out, a line each
    std::vector<pack_rename> renamed;   // in walk order
    size_t unstorable = 0;              // of the problems, those skip_unstorable would leave out
};

enum walk_result { WALK_DONE, WALK_REFUSED, WALK_NO_TREE };

// Walks the inputs to their ends, finding every problem before anything is
// written. Problems (WALK_REFUSED, a line for each): a symlink (unless
// followed) or special file, an unreadable file or directory, a file that
// is not the one its name showed when it is opened, a stored file name
// longer than 12 bytes, a stored directory or destination path longer than
// 259 (once, at the level that passes it), more than 64 directories to
// list (once), a name the set cannot carry (a "\\", a leading drive "C:",
// not UTF-8 or no form in code page 437 unless raw_names), each later name
// of a group in one directory that differs only in case (as the host folds
// it, see same_file.h), two inputs of one stored name, and with
// PACK_DOS_NAMES_REFUSE a name DOS could not hold. WALK_NO_TREE when an
// input (or -C's DIR) cannot be found or looked at, or cannot be told a
// name, with a line each.
walk_result walk_inputs(const pack_inputs &inputs, const pack_walk_rules &rules, pack_tree *tree,
                        pack_walk_report *report);

// The tree below the directory `root`, as walk_inputs walks one directory
// with one_directory_below; WALK_NO_TREE when `root` is no directory, with
// that one line ("cannot update from ROOT: REASON").
walk_result walk_tree(const std::string &root, const pack_walk_rules &rules, pack_tree *tree,
                      pack_walk_report *report);

// Opens a file of the tree for reading, as the walk saw it: null with
// *error when it cannot be read, or when what its name reaches now is not
// that file as it was (a symlink, a FIFO, another file swapped in, a
// changed size, a write since, even one that kept the size).
struct host_file;
host_file *open_tree_file(const pack_file &file, failure *error);
// After a read of the file open_tree_file opened: false with *error when
// the file was written meanwhile, so that what was read may be of two
// versions, or when that cannot be told.
bool tree_file_held_still(host_file *f, const pack_file &file, failure *error);

// A file of the tree is no longer the one the walk saw.
std::string changed_message(const pack_file &file);
