/*
 * Builds the tree a mount shows as one flat vector of nodes that refer to each other by index, so
 * the links survive the vector's growth. Two maps go with it: by_path finds a node by its shown
 * path, by_key finds a child by its directory and a key that ignores case. Setup comes first, then
 * each directory before the files that go below it; mount_find only reads.
 */
#include "bigfile/mount/mount_tree.h"

#include "host/same_file.h"
#include "text/dos_path.h"

void mount_tree_setup(mount_tree *tree, uint64_t modified) {
    mount_node root;
    root.path = "/";
    root.directory = true;
    root.modified = modified;
    tree->nodes = {root};
    tree->by_path = {{"/", 0}};
    tree->by_key.clear();
}

// The directory's index keeps equal names in different directories apart. It is digits alone, so
// the first slash ends it: key "k" under node 3 is "3/k".
static std::string level_key(int directory, const std::string &name) {
    return std::to_string(directory) + "/" + host_name_key(name);
}

// The child of `directory` whose name is `name` in any case; -1 for none.
static int child_of(const mount_tree *tree, int directory, const std::string &name) {
    auto it = tree->by_key.find(level_key(directory, name));
    return it == tree->by_key.end() ? -1 : it->second;
}

static int add_child(mount_tree *tree, int directory, const std::string &name, mount_node node) {
    int at = (int)tree->nodes.size();
    node.name = name;
    node.parent = directory;
    // The root's own path "/" is left out, or its children would begin with "//": "A" in the root
    // becomes "/A", and "B" in that "/A/B".
    node.path = (directory == 0 ? "" : tree->nodes[(size_t)directory].path) + "/" + name;
    tree->by_path[node.path] = at;
    tree->by_key[level_key(directory, name)] = at;
    tree->nodes.push_back(std::move(node));
    tree->nodes[(size_t)directory].children.push_back(at);
    return at;
}

// A level the mount cannot show; "" when it can. The set's readers have
// refused a ".." level already.
static std::string level_fault(const std::string &level) {
    if (level == "..") return "a \"..\" level";
    if (level.size() > MOUNT_NAME_MAX) return "a name longer than " + std::to_string(MOUNT_NAME_MAX) + " bytes";
    return "";
}

// A level that exists keeps its first spelling and its time; `modified` goes only to levels made
// here. On failure the levels made before the bad one stay in the tree.
bool mount_add_directory(mount_tree *tree, const std::string &path, uint64_t modified, std::string *why) {
    int at = 0;
    for (const std::string &level : dos_path_levels(path.c_str())) {
        *why = level_fault(level);
        if (!why->empty()) return false;
        int child = child_of(tree, at, level);
        if (child >= 0 && !tree->nodes[(size_t)child].directory) {
            *why = tree->nodes[(size_t)child].path.substr(1) + " is a file";
            return false;
        }
        if (child < 0) {
            mount_node dir;
            dir.directory = true;
            dir.modified = modified;
            child = add_child(tree, at, level, std::move(dir));
        }
        at = child;
    }
    return true;
}

bool mount_add_file(mount_tree *tree, const std::string &path, const mount_node &file, long *hidden,
                    std::string *why) {
    *hidden = 0;
    std::vector<std::string> levels = dos_path_levels(path.c_str());
    if (levels.empty()) {
        *why = "its path names the root directory";
        return false;
    }
    int at = 0;
    for (size_t i = 0; i + 1 < levels.size(); ++i) {
        int child = child_of(tree, at, levels[i]);
        if (child < 0 || !tree->nodes[(size_t)child].directory) {
            // extract writes no directory that the list does not hold.
            *why = "no listed directory holds it";
            return false;
        }
        at = child;
    }
    const std::string &name = levels.back();
    *why = level_fault(name);
    if (!why->empty()) return false;
    int same = child_of(tree, at, name);
    if (same >= 0 && tree->nodes[(size_t)same].directory) {
        *why = "its path names a listed directory";
        return false;
    }
    if (same >= 0) {
        // The later entry's data under the name first made.
        mount_node &old = tree->nodes[(size_t)same];
        *hidden = old.position;
        // The node keeps its index, so both maps and the directory's children still lead to it and
        // need no change.
        mount_node replaced = file;
        replaced.name = old.name;
        replaced.path = old.path;
        replaced.parent = old.parent;
        old = std::move(replaced);
        return true;
    }
    add_child(tree, at, name, file);
    return true;
}

// Matches the shown spelling exactly, unlike child_of: "/a" does not find "/A".
int mount_find(const mount_tree *tree, const char *path) {
    auto it = tree->by_path.find(path);
    return it == tree->by_path.end() ? -1 : it->second;
}
