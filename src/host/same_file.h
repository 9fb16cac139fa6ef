// Which DOS paths name one file on this host: a key that two paths share
// exactly when the host layer reaches the same file through them. One rule
// for every caller (extract's wait for a second entry of one destination,
// the mapping's remembered listings, pack's collisions, torvask's test for
// a big file of the set), so that none of them can disagree with the host.
#pragma once
#include <string>

struct dos_tree;

// How names are compared where they differ in case.
enum host_name_folding {
    // The bytes, ASCII letters in either case: how the mapping matches a
    // DOS name on a host whose file system tells every byte apart.
    HOST_FOLD_ASCII,
    // UTF-8 names, every letter that code page 437 holds in either case as
    // Windows upper-cases it (stored 0x84 "ä" and 0x8E "Ä" are one file),
    // with the letters of the other case that Windows takes for them.
    HOST_FOLD_CODE_PAGE_LETTERS,
};
// This host's file system's.
host_name_folding host_file_system_folding();

// One level's name in the host's bytes (UTF-8 on Windows), folded.
std::string host_name_key(const std::string &name, host_name_folding how);
inline std::string host_name_key(const std::string &name) { return host_name_key(name, host_file_system_folding()); }

// A DOS path, its bytes read as the tree's DOS-path calls read them (see
// dos_tree_names), as its folded levels joined by "/": without a drive, the
// root, "." or empty levels, all of which the mapping drops.
std::string host_dos_path_key(const dos_tree *tree, const char *dos_path);
