/*
 * Keeps an open directory in the tree for each parent path walked, so that the next file there
 * reuses it. One lock covers lookup, walk and clearing. Clearing destroys the held directories, so
 * a pointer given out earlier must not be used after it.
 */
#include "host/walked.h"

#include "host/dos_tree.h"
#include "host/listings.h"
#include "host/system.h"

void host_forget_walked_directories(dos_tree *tree) {
    std::lock_guard<std::mutex> hold(tree->walked_lock);
    tree->walked.clear();
}

host_dir *host_walked_parent(dos_tree *tree, const std::string &path, std::string *name) {
    std::lock_guard<std::mutex> hold(tree->walked_lock);
    size_t slash = path.find_last_of(host_path_separators);
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash);
    auto it = tree->walked.find(dir);
    if (it != tree->walked.end()) {
        name->assign(path, slash == std::string::npos ? 0 : slash + 1, std::string::npos);
        return it->second.get();
    }
    host_dir *d = host_sys_open_parent(path, name);
    // A failed walk is not remembered, so the next call for that directory tries again.
    if (d) tree->walked.emplace(dir, std::unique_ptr<host_dir, dos_tree::close_dir>(d));
    return d;
}
