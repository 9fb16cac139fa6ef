/*
 * Closes a tree's walked directories along with it and lists the files it protects.
 */
#include "host/dos_tree.h"

#include "host/system.h"

dos_tree::dos_tree(dos_tree_names names) : tool(std::move(names)) {}

dos_tree::~dos_tree() = default;

void dos_tree::close_dir::operator()(host_dir *dir) const { host_sys_close_dir(dir); }

void dos_tree_protect(dos_tree *tree, const host_identity &id) {
    std::lock_guard<std::mutex> hold(tree->protected_lock);
    // Device and inode both decide, so a second hard link adds nothing.
    for (const host_identity &k : tree->protected_files)
        if (k.device == id.device && k.inode == id.inode) return;
    tree->protected_files.push_back(id);
}
