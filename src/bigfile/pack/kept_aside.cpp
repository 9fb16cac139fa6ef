#include "bigfile/pack/kept_aside.h"

#include <algorithm>
#include <map>

#include "set/layout_format.h"
#include "set/paths.h"
#include "bigfile/pack/names.h"
#include "bigfile/report.h"
#include "host/host_paths.h"
#include "host/host_tree.h"

// The big file a kept-aside name stands for: its last three digits.
static int kept_index(const std::string &name) { return std::stoi(name.substr(name.size() - 7, 3)); }

static bool same_file(const host_info &a, const host_info &b) {
    return a.kind == HOST_KIND_FILE && b.kind == HOST_KIND_FILE && a.device == b.device && a.inode == b.inode;
}

// How far the run's swap went, where that is certain. The swap links every
// old big file aside first, then renames its temporaries over their names
// in order: old files kept for 0 to k-1, the first `swapped` of them other
// files than their names now and their temporaries gone, the rest the
// same files as their names and their temporaries still there, are a swap
// stopped there. -1 when the files show no such state (no hard links, the
// swap done, the removal of what was kept begun, or any other mix).
static int swapped_so_far(const std::string &dir, const std::string &spelling, long run,
                          const std::vector<std::string> &kept, const std::vector<std::string> &names) {
    auto temporary = [&](int i) { return std::binary_search(names.begin(), names.end(), temporary_name(run, i)); };
    int swapped = 0;
    bool linked = false;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept_index(kept[i]) != (int)i) return -1;
        host_info aside = host_stat((dir + kept[i]).c_str());
        host_info named = host_stat((dir + big_file_name(spelling, (int)i)).c_str());
        if (aside.kind != HOST_KIND_FILE || named.kind != HOST_KIND_FILE) return -1;
        if (same_file(aside, named)) {
            if (!temporary((int)i)) return -1;
            linked = true;
        } else {
            if (linked || temporary((int)i)) return -1;
            ++swapped;
        }
    }
    return linked ? swapped : -1;
}

// "DIR/NAME.001 to DIR/NAME.003"
static std::string range(const std::string &dir, const std::string &spelling, int first, int last) {
    std::string from = printable(dir + big_file_name(spelling, first));
    return first == last ? from : from + " to " + printable(dir + big_file_name(spelling, last));
}

void tell_kept_aside(progress_display *shown, const std::string &dir, const std::string &base,
                     const std::vector<std::string> &names) {
    std::map<long, std::vector<std::string>> by_run;
    for (const std::string &name : names)
        if (aside_pid(name) > 0) by_run[aside_pid(name)].push_back(name);
    std::string place = printable(dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir.empty() ? "." : dir);
    std::string spelling = set_spelling(names, base);
    std::string set = printable(dir + spelling);
    for (auto &one_run : by_run) {
        std::vector<std::string> &kept = one_run.second;
        std::sort(kept.begin(), kept.end(),
                  [](const std::string &a, const std::string &b) { return kept_index(a) < kept_index(b); });
        std::string files;
        for (const std::string &name : kept) files += (files.empty() ? "" : ", ") + printable(dir + name);
        warn(shown, "a run kept the old big files of a set it replaced in %s aside, and they are still there: %s\n",
             place.c_str(), files.c_str());
        int last = (int)kept.size() - 1;
        int swapped = swapped_so_far(dir, spelling, one_run.first, kept, names);
        if (swapped == 0) {
            warn(shown, "%s is the old set as it was: they are other names (hard links) of %s, to delete once no run "
                        "is at work in %s\n",
                 set.c_str(), range(dir, spelling, 0, last).c_str(), place.c_str());
        } else if (swapped > 0) {
            std::string renames;
            for (int i = 0; i < swapped; ++i)
                renames += (i ? ", " : "") + printable(dir + kept[(size_t)i]) + " to " +
                           printable(dir + big_file_name(spelling, i));
            std::string others;
            if (swapped <= last)
                others = "; the others are other names (hard links) of " + range(dir, spelling, swapped, last) +
                         ", to delete once no run is at work in " + place;
            warn(shown,
                 "%s is part new, part old (that run was killed while it replaced it, or is at work): %s %s new, the "
                 "rest old. Renaming %s puts the old set back%s\n",
                 set.c_str(), range(dir, spelling, 0, swapped - 1).c_str(), swapped == 1 ? "is" : "are",
                 renames.c_str(), others.c_str());
        } else {
            warn(shown,
                 "if that run was killed while it replaced %s, %s may be part new, part old, and these the only copies "
                 "of its old big files: keep them (`bigfile test %s` tells whether the set reads whole); renaming each "
                 "to %s.NNN (NNN as in its name) puts the old big files of those numbers back\n",
                 set.c_str(), set.c_str(), set.c_str(), set.c_str());
        }
    }
}

void tell_kept_aside_of(progress_display *shown, const std::string &name) {
    host_path_parts parts = host_split_path(name);
    std::vector<std::string> names;
    if (host_list_directory(parts.directory.empty() ? "." : parts.directory.c_str(), &names) != 0) return;
    tell_kept_aside(shown, parts.directory, parts.last, names);
}
