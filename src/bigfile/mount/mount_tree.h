// What a mounted set shows: its listed directories and its entries as the
// tree that extract would write, each name as extract writes it, levels
// that differ only in case taken as the first spelling made (as the host
// mapping matches them), and what extract could not write left out with
// the reason. Built once, on one thread, before the mount; read by every
// thread after.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "bigfile/read/entry_decode.h"

// The longest name of one level that a Linux file system takes: a longer
// one could be listed but never looked up, so the tree leaves it out.
constexpr size_t MOUNT_NAME_MAX = 255;

struct mount_node {
    std::string name;  // the level as shown; "" for the root
    std::string path;  // "/A/B" as the mount is asked for it; "/" for the root
    int parent = -1;
    bool directory = false;
    std::vector<int> children;  // of a directory, in the order made
    uint64_t modified = 0;      // nanoseconds since 1970
    // A file: its entry, where its data lies, its size as decoded, and why
    // it cannot be read ("" when it can).
    long position = 0;
    std::string stored;  // the stored path as list shows it, for messages
    entry_location at{-1, 0, 0};
    uint64_t size = 0;
    std::string fault;
};

struct mount_tree {
    std::vector<mount_node> nodes;  // [0] is the root
    // "/A/B" as shown -> node.
    std::unordered_map<std::string, int> by_path;
    // The directory's node, "/" and the level's key (same_file.h) -> node.
    std::unordered_map<std::string, int> by_key;
};

// The root alone, with the time of the set's first big file.
void mount_tree_setup(mount_tree *tree, uint64_t modified);

// Makes a listed directory, given as the host names it (inspect_host_name),
// with the levels above it; false with *why when a level is no directory's.
bool mount_add_directory(mount_tree *tree, const std::string &path, uint64_t modified, std::string *why);

// Puts an entry at its path (as the host names it), below directories made
// already. An entry of a path taken by an earlier entry takes its place
// there, as the later file does in the tree extract --overwrite writes;
// *hidden is then the position of the one it hides, else 0. False with
// *why when it cannot stand there: its directory is not made, or the path
// names a directory.
bool mount_add_file(mount_tree *tree, const std::string &path, const mount_node &file, long *hidden,
                    std::string *why);

// The node of a path as the mount is asked for it ("/", "/A/B"); -1 for none.
int mount_find(const mount_tree *tree, const char *path);
