#include "bigfile/pack/inputs.h"

#include <cerrno>

#include "host/host_paths.h"
#include "host/host_tree.h"

// An input's host path stands (links followed): else why not.
static bool found(const std::string &what, const std::string &path, bool directory, std::vector<failure> *problems) {
    host_info info = host_stat(path.c_str(), true);
    if (info.kind == HOST_KIND_MISSING || info.kind == HOST_KIND_UNKNOWN) {
        // A path that could not be looked at is not said to be missing.
        problems->push_back(failed_call(what, path));
        return false;
    }
    if (directory && info.kind != HOST_KIND_DIRECTORY) {
        problems->push_back(failure{what, path, ENOTDIR});
        return false;
    }
    return true;
}

// The levels of a path below -C's DIR, "." levels dropped; false for a path
// that is absolute, begins with a drive or climbs.
static bool levels_below(const std::string &path, std::vector<std::string> *levels) {
    levels->clear();
    std::string rest = host_trim_separators(path);
    while (!rest.empty()) {
        host_path_parts parts = host_split_path(rest);
        if (parts.last.empty() || parts.last == "..") return false;
        if (parts.last != ".") levels->insert(levels->begin(), parts.last);
        if (parts.directory.empty()) break;
        rest = host_trim_separators(parts.directory);
        if (host_split_path(rest).last.empty()) return false;  // a root or a drive
    }
    return true;
}

// With -C: each input's levels below DIR; the last one whole.
static void select_below(const pack_inputs &inputs, const std::string &what, input_node *top,
                         std::vector<failure> *problems) {
    *top = input_node{inputs.below, inputs.paths.empty(), {}};
    for (const std::string &path : inputs.paths) {
        std::vector<std::string> levels;
        if (!levels_below(path, &levels)) {
            problems->push_back(refused("with -C, " + path + " is no path below " + inputs.below));
            continue;
        }
        if (!found(what, host_join_path(inputs.below, path), false, problems)) continue;
        input_node *node = top;
        for (const std::string &level : levels) {
            if (node->whole) break;  // given whole already
            input_node &next = node->below[level];
            next.host = host_join_path(node->host, level);
            node = &next;
        }
        node->whole = true;
        node->below.clear();
    }
}

bool select_inputs(const pack_inputs &inputs, const std::string &what, input_node *top,
                   std::vector<failure> *problems) {
    problems->clear();
    if (inputs.below_given) {
        if (found(what, inputs.below, true, problems)) select_below(inputs, what, top, problems);
        return problems->empty();
    }
    if (inputs.one_directory_below && inputs.paths.size() == 1) {
        host_info info = host_stat(inputs.paths[0].c_str(), true);
        if (info.kind == HOST_KIND_DIRECTORY) {
            *top = input_node{host_trim_separators(inputs.paths[0]), true, {}};
            return true;
        }
        // Whether it is the one directory cannot be told: stored by its
        // name, its files would all be under a level of their own.
        if (info.kind == HOST_KIND_UNKNOWN) {
            problems->push_back(failed_call(what, inputs.paths[0]));
            return false;
        }
    }
    *top = input_node{};
    for (const std::string &path : inputs.paths) {
        std::string host = host_trim_separators(path);
        std::string name = host_split_path(host).last;
        if (name.empty() || name == "." || name == "..") {
            problems->push_back(refused(path + " has no name to store it by (give -C DIR and paths below it)"));
            continue;
        }
        if (!found(what, host, false, problems)) continue;
        auto [at, added] = top->below.emplace(name, input_node{host, true, {}});
        if (!added)
            problems->push_back(refused("two inputs would be stored as " + name + ": " + at->second.host + " and " + host));
    }
    return problems->empty();
}
