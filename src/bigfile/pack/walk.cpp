#include "bigfile/pack/walk.h"

#include <cerrno>
#include <map>

#include "set/layout_format.h"
#include "text/dos_path.h"
#include "host/error_text.h"
#include "host/host.h"
#include "host/host_identity.h"
#include "host/host_paths.h"
#include "host/host_tree.h"
#include "host/same_file.h"
#include "bigfile/pattern.h"
#include "bigfile/pack/stored_name.h"
#include "bigfile/report.h"

// The walk's outputs, which every level adds to, and its rules.
struct walk_context {
    const pack_walk_rules *rules;
    pack_tree *tree;
    pack_walk_report *report;
    size_t directories_to_list = 0;  // also those past the set's 64, to say so once
};

// "WHAT: PATH (HINT)", the path made safe for a terminal.
static std::string problem_line(const std::string &what, const std::string &path, const std::string &hint = "") {
    return what + ": " + printable(path) + (hint.empty() ? "" : " (" + hint + ")");
}

static void refuse(walk_context *w, const std::string &what, const std::string &path, const std::string &hint = "") {
    w->report->problems.push_back(refused(problem_line(what, path, hint)));
}

// A "\\" would split the name into levels, and a leading "C:" would be
// taken for a drive when the path is mapped back.
static bool carried(const std::string &name) {
    return name.find('\\') == std::string::npos && dos_skip_drive(name.c_str()) == name.c_str();
}

std::string changed_message(const pack_file &file) { return file.path + " changed while it was packed"; }

// The file as the walk saw it: the same file, of the same size, with the
// same times.
static bool as_walked(const host_opened &now, const pack_file &file) {
    return now.device == file.device && now.inode == file.inode && now.size == file.size &&
           now.modified == file.modified && now.changed == file.changed;
}

host_file *open_tree_file(const pack_file &file, failure *error) {
    host_opened opened;
    host_file *f = host_open_by_path(file.path.c_str(), &opened);
    if (!f && errno != ELOOP && errno != HOST_ERROR_NOT_REGULAR && errno != EISDIR) {
        *error = failed_call("cannot read file", file.path);
        return nullptr;
    }
    if (f && as_walked(opened, file)) return f;
    if (f) host_close(f);  // read only: the result says nothing
    *error = refused(changed_message(file));
    return nullptr;
}

bool tree_file_held_still(host_file *f, const pack_file &file, failure *error) {
    host_opened now;
    if (host_opened_now(f, &now) != 0) {
        *error = failed_call("cannot read file", file.path);
        return false;
    }
    if (as_walked(now, file)) return true;
    *error = refused(changed_message(file));
    return false;
}

// A DOS directory holds one of names that differ only in case, and the
// host's extract takes them for one file (same_file.h): each later name of
// a group is refused beside the first.
static void note_collisions(walk_context *w, const std::string &host, const std::vector<std::string> &names) {
    std::map<std::string, std::vector<const std::string *>> groups;
    for (const std::string &name : names) groups[host_name_key(name)].push_back(&name);
    for (const std::string &name : names) {
        const std::vector<const std::string *> &group = groups[host_name_key(name)];
        if (group.front() != &name) continue;
        for (size_t i = 1; i < group.size(); ++i)
            w->report->problems.push_back(refused("names differ only in case: " + host_join_path(host, name) +
                                                  " and " + host_join_path(host, *group[i])));
    }
}

static bool excluded(const walk_context *w, const std::string &relative) {
    for (const std::string &pattern : w->rules->excludes)
        if (pattern_matches(pattern, relative)) return true;
    return false;
}

// Longer than a field of `capacity` bytes with its NUL holds.
static bool too_long(const std::string &stored, int capacity) { return stored.size() > (size_t)capacity - 1; }

// One name of a directory: what it is and what the set stores for it.
struct walk_entry {
    std::string name, path, relative, stored, dos_path;
    host_info info;
    int stat_error;        // why info could not be had (HOST_KIND_UNKNOWN)
    bool refused = false;  // its own problem already said; a directory is still walked
};

// The name's own problems; a name DOS could not hold is a warning unless
// the rules refuse it. The first problem of a path is its only line.
static void check_name(walk_context *w, walk_entry *e) {
    std::string why;
    if (!carried(e->name)) {
        refuse(w, "name cannot be stored in a DOS path", e->path);
        e->stored = e->name;  // below a refused directory the walk goes on with the host bytes
    } else if (!stored_name(e->name, w->rules->raw_names, &e->stored, &why)) {
        refuse(w, why, e->path, "--raw-names stores the host bytes as they are");
        e->stored = e->name;
    } else if (e->info.kind == HOST_KIND_FILE && too_long(e->stored, LAYOUT_FILE_NAME_CAPACITY)) {
        refuse(w, "file name longer than 12 characters", e->path);
    } else if (!(why = dos_name_fault(e->stored)).empty()) {
        std::string line = problem_line("name DOS could not hold (" + why + ")", e->path);
        if (!w->rules->dos_names) {
            w->report->warnings.push_back(line);
            return;
        }
        w->report->problems.push_back(::refused(line));
    } else {
        return;
    }
    e->refused = true;
}

static void walk(walk_context *w, const std::string &host, const std::string &relative, const std::string &dos,
                 const host_info &self);


// One name of the directory at `dos`, in name order so that the report is
// too: its own problems, then a directory walked, a file checked and added.
static void walk_entry_of(walk_context *w, const std::string &dos, uint8_t index, walk_entry *e) {
    const char *hint = "pack stopped; leave it out with --exclude";
    if (e->info.kind == HOST_KIND_SYMLINK) return refuse(w, "symlink in the tree", e->path, hint);
    if (e->info.kind == HOST_KIND_OTHER) return refuse(w, "special file in the tree", e->path, hint);
    if (e->info.kind != HOST_KIND_FILE && e->info.kind != HOST_KIND_DIRECTORY) {
        w->report->problems.push_back(failure{"cannot read", e->path, e->stat_error});
        return;
    }
    check_name(w, e);
    e->dos_path = dos.empty() ? e->stored : dos + "\\" + e->stored;
    if (e->info.kind == HOST_KIND_DIRECTORY) {
        // Each level below the first too long would say the same again.
        if (too_long(e->dos_path, LAYOUT_DIRECTORY_NAME_CAPACITY) && !too_long(dos, LAYOUT_DIRECTORY_NAME_CAPACITY))
            refuse(w, "directory path longer than 259 characters", e->path);
        walk(w, e->path, e->relative, e->dos_path, e->info);
        return;
    }
    if (e->refused) return;
    if (too_long(e->dos_path, LAYOUT_PATH_CAPACITY)) {
        if (!too_long(dos, LAYOUT_DIRECTORY_NAME_CAPACITY))
            refuse(w, "destination path longer than 259 characters", e->path);
        return;
    }
    pack_file f{e->path, e->stored, index, e->info.size, e->info.device, e->info.inode, e->info.modified,
                e->info.changed};
    failure error;
    host_file *readable = open_tree_file(f, &error);
    if (!readable) {
        w->report->problems.push_back(error);
        return;
    }
    host_close(readable);
    w->tree->files.push_back(f);
    w->tree->total_size += f.size;
}

// `host` is the directory's host path (also used in messages), `relative`
// its path below the tree with "/" ("" for the top), `dos` that path as
// stored ("\\" between levels), `self` what it is.
static void walk(walk_context *w, const std::string &host, const std::string &relative, const std::string &dos,
                 const host_info &self) {
    std::vector<std::string> listed, names;
    if (host_list_directory(host.c_str(), &listed) != 0) {
        w->report->problems.push_back(failed_call("cannot read directory", host));
        return;
    }
    for (const std::string &name : listed) {
        if (w->rules->leave_out && w->rules->leave_out(w->rules->leave_out_ctx, self.device, self.inode, name))
            continue;
        if (!excluded(w, relative.empty() ? name : relative + "/" + name)) names.push_back(name);
    }
    note_collisions(w, host, names);

    std::vector<walk_entry> entries(names.size());
    bool holds_files = false;
    for (size_t i = 0; i < names.size(); ++i) {
        walk_entry &e = entries[i];
        e.name = names[i];
        e.path = host_join_path(host, e.name);
        e.relative = relative.empty() ? e.name : relative + "/" + e.name;
        e.info = host_stat(e.path.c_str());
        e.stat_error = e.info.kind == HOST_KIND_UNKNOWN ? failed_call("").code : 0;
        holds_files |= e.info.kind == HOST_KIND_FILE;
    }

    uint8_t index = 0;
    if (!dos.empty() && (holds_files || names.empty())) {
        if (++w->directories_to_list == LAYOUT_MAX_DIRECTORIES + 1)
            refuse(w, "more than 64 directories to list (a set lists at most 64)", host);
        w->tree->directories.push_back(dos);
        index = (uint8_t)w->tree->directories.size();
    }
    for (walk_entry &e : entries) walk_entry_of(w, dos, index, &e);
}

walk_result walk_tree(const std::string &root, const pack_walk_rules &rules, pack_tree *tree,
                      pack_walk_report *report) {
    *tree = pack_tree{};
    *report = pack_walk_report{};
    walk_context w{&rules, tree, report};
    host_info info = host_stat(root.c_str(), true);
    if (info.kind != HOST_KIND_DIRECTORY) {
        // A tree that could not be looked at is not said to be no directory.
        bool looked = info.kind != HOST_KIND_MISSING && info.kind != HOST_KIND_UNKNOWN;
        report->problems.push_back(looked ? failure{"cannot pack", root, ENOTDIR}
                                          : failed_call("cannot pack", root));
        return WALK_NO_TREE;
    }
    walk(&w, host_trim_separators(root), "", "", info);
    return report->problems.empty() ? WALK_DONE : WALK_REFUSED;
}

walk_result walk_inputs(const std::vector<std::string> &paths, const pack_walk_rules &rules, pack_tree *tree,
                        pack_walk_report *report) {
    *tree = pack_tree{};
    *report = pack_walk_report{};
    walk_context w{&rules, tree, report};
    for (const std::string &path : paths) {
        walk_entry e;
        e.path = host_trim_separators(path);
        e.name = host_split_path(e.path).last;
        e.relative = e.name;
        e.info = host_stat(e.path.c_str());
        e.stat_error = e.info.kind == HOST_KIND_UNKNOWN ? failed_call("").code : 0;
        if (e.info.kind == HOST_KIND_MISSING) {
            report->problems.push_back(failure{"cannot read", e.path, ENOENT});
            continue;
        }
        if (e.name.empty() || e.name == "." || e.name == "..") {
            refuse(&w, "no name to store", path);
            continue;
        }
        // The set's own files are never packed, named or not.
        std::string parent = host_parent_path(e.path);
        host_info above = host_stat(parent.empty() ? "." : parent.c_str(), true);
        if (rules.leave_out && above.kind == HOST_KIND_DIRECTORY &&
            rules.leave_out(rules.leave_out_ctx, above.device, above.inode, e.name)) {
            refuse(&w, "one of the set's own files", path);
            continue;
        }
        walk_entry_of(&w, "", 0, &e);
    }
    return report->problems.empty() ? WALK_DONE : WALK_REFUSED;
}
