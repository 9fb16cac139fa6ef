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

struct pack_file {
    std::string reach;         // DOS path of the host file (see host_reach_as_dos)
    std::string shown;         // its path below the tree, for messages
    std::string name;          // the entry's file name
    uint8_t directory_index;   // 0: the tree's top; else the list number
    uint64_t size;
};

struct pack_tree {
    std::vector<std::string> directories;  // DOS form, "\\" between levels
    std::vector<pack_file> files;
    uint64_t total_size = 0;
};

// Walks the host directory `root`. Refused (false, *error set): a symlink
// or special file, an unreadable file or directory, a file name longer than
// 12 characters, a directory path longer than 259, a destination path
// longer than 259, more than 64 directories to list, and names the set
// cannot carry (a "\\" in a name, or one that begins like a drive, "C:").
bool walk_tree(const std::string &root, pack_tree *tree, std::string *error);
