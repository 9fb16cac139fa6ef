// The tree to pack: its directories as the set lists them and its files as
// entries, in one stable order, with every refusal found before anything is
// written.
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
    uint8_t directory_index;   // 0: the tree's top; else the list number
    uint64_t size;
    uint64_t device, inode;    // the file the walk saw, which is the one packed
    uint64_t modified, changed;  // its times then: a file is packed only if they hold
};

struct pack_tree {
    std::vector<std::string> directories;  // DOS form, "\\" between levels
    std::vector<pack_file> files;
    uint64_t total_size = 0;
};

// Whether the walk leaves out `name` in the directory (device, inode):
// true for the files of the set being written, when it lies in the tree.
typedef bool (*pack_leave_out_fn)(void *ctx, uint64_t device, uint64_t inode, const std::string &name);

struct pack_walk_rules {
    pack_leave_out_fn leave_out = nullptr;
    void *leave_out_ctx = nullptr;
    // Patterns (pattern.h) matched against the path below the top, "/"
    // between levels, as the host names it; what matches is not walked, a
    // directory with all below it.
    std::vector<std::string> excludes;
    bool raw_names = false;  // host bytes stored as they are, not as code page 437
    bool dos_names = false;  // names DOS could not hold refused, not warned of
};

struct pack_walk_report {
    std::vector<failure> problems;      // a line each, in walk order
    std::vector<std::string> warnings;  // names DOS could not hold, packed
};

enum walk_result { WALK_DONE, WALK_REFUSED, WALK_NO_TREE };

// Walks the host directory `root` to its end, finding every problem before
// anything is written. Problems (WALK_REFUSED, a line for each): a symlink
// or special file, an unreadable file or directory, a file that is not the
// one its name showed when it is opened, a stored file name longer than 12
// bytes, a stored directory or destination path longer than 259 (once, at
// the level that passes it), more than 64 directories to list (once), a
// name the set cannot carry (a "\\", a leading drive "C:", not UTF-8 or no
// form in code page 437 unless raw_names), each later name of a group in
// one directory that differs only in case (as the host folds it, see
// same_file.h), and with dos_names a name
// DOS could not hold. WALK_NO_TREE when `root` is no directory, with that
// one line.
walk_result walk_tree(const std::string &root, const pack_walk_rules &rules, pack_tree *tree,
                      pack_walk_report *report);

// Walks each host path in turn, a file or a directory, each stored by its
// last level below the top ("docs/a" as "a", "docs" as "docs\\..."), with
// the problems walk_tree finds.
walk_result walk_inputs(const std::vector<std::string> &paths, const pack_walk_rules &rules, pack_tree *tree,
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
