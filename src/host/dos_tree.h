// One run's view of the files below the current directory, which the
// DOS-path calls of host.h map a set's paths onto: every such call takes
// the tree. Make one per run (a torvask run, a bigfile command, a test
// case, a fuzz input) and let it go with the run.
//
// What a tree remembers (the directories it has listed, the levels it has
// found and holds open, the files no write may reach) is right for as long
// as the tool is the only writer below the current directory, which is a
// property of the tree's lifetime: nothing else writes there during a run.
// The tool's own changes keep it right (each call that makes, renames or
// deletes a name tells the tree), a change of directory through
// host_change_directory forgets it all, and a name made meanwhile by
// someone else is refused by the exclusive create or the rename that would
// replace it all the same.
#pragma once
#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/host.h"

struct host_dir;

// What the tool names, passed in when its tree is made: the host layer
// knows no tool.
struct dos_tree_names {
    // How the DOS-path calls read a name's bytes (see host_dos_names).
    host_dos_names names = HOST_NAMES_UTF8;
    // What the names of pending temporaries (host_atomic.h) begin with,
    // before "PID-N.part": ".bigfile-" for bigfile.
    std::string temporary_prefix;
};

struct dos_tree {
    explicit dos_tree(dos_tree_names tool = {});
    ~dos_tree();
    dos_tree(const dos_tree &) = delete;
    dos_tree &operator=(const dos_tree &) = delete;

    const dos_tree_names tool;

    // The rest is the host layer's own.

    // The names of each directory listed so far, by their keys (same_file.h);
    // each key holds every spelling seen, in byte order (host_path.cpp).
    using name_index = std::unordered_map<std::string, std::vector<std::string>>;
    std::unordered_map<std::string, name_index> directory_names;
    // Directory levels found to exist, by their directory's host path and
    // stored spelling (host_path.cpp).
    std::unordered_map<std::string, std::string> found_levels;
    // How many times the found levels have been forgotten: a level tested
    // before one of them is not remembered after it.
    unsigned long levels_forgotten = 0;
    // Workers map and create files at once: the listings and the levels
    // are shared, and the names of a listing are read and added under
    // names_lock while listings_lock is held shared (host_path.cpp).
    std::shared_mutex listings_lock;
    std::mutex names_lock;

    // The directories walked to, each held open (walked.cpp).
    struct close_dir {
        void operator()(host_dir *dir) const;
    };
    std::unordered_map<std::string, std::unique_ptr<host_dir, close_dir>> walked;
    std::mutex walked_lock;

    // The files no write through the tree may reach (dos_tree_protect).
    std::vector<host_identity> protected_files;
    std::mutex protected_lock;

    // The pending temporaries made so far, which number their names.
    std::atomic<unsigned long> temporaries_made{0};
    // The turns to create and rename in a directory (host_atomic.cpp).
    std::mutex directory_turns[64];
};

// No write through the tree reaches this file from now on, under any name:
// a big file of the set being read, the tool's own working file.
void dos_tree_protect(dos_tree *tree, const host_identity &id);
