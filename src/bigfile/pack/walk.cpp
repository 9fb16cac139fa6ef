#include "bigfile/pack/walk.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <set>
#include <utility>

#include "set/layout_format.h"
#include "text/dos_path.h"
#include "host/error_text.h"
#include "host/host.h"
#include "host/host_identity.h"
#include "host/host_paths.h"
#include "host/host_tree.h"
#include "host/same_file.h"
#include "bigfile/pattern.h"
#include "bigfile/out_of_memory.h"
#include "bigfile/pack/inputs.h"
#include "bigfile/pack/short_names.h"
#include "bigfile/pack/stored_name.h"
#include "bigfile/report.h"

typedef std::pair<uint64_t, uint64_t> file_id;  // device, inode

// The walk's outputs, which every level adds to, and its rules.
struct walk_context {
    const pack_walk_rules *rules;
    pack_tree *tree;
    pack_walk_report *report;
    size_t directories_to_list = 0;  // also those past the set's 64, to say so once
    std::set<file_id> inside;        // with follow_links: all the inputs hold, no link followed
    std::vector<file_id> open;       // the directories being walked, the top first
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
    host_file *f = host_open_by_path(file.path.c_str(), &opened, file.through_link);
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
    const input_node *selected = nullptr;  // a directory of which only the levels named are walked
    bool through_link = false;  // a symlink followed to what info tells
    bool refused = false;  // its own problem already said; a directory is still walked
    bool skipped = false;  // left out, with all below it
    bool short_name = false;  // stored by a short name that is still to be made
    // Its lines, found before any name of the directory is walked and told
    // where it is walked, so that the report keeps the walk's order.
    pack_walk_report said;
};

// Appends what `from` says to `to`.
static void tell(pack_walk_report *to, pack_walk_report *from) {
    to->problems.insert(to->problems.end(), from->problems.begin(), from->problems.end());
    to->warnings.insert(to->warnings.end(), from->warnings.begin(), from->warnings.end());
    to->skipped.insert(to->skipped.end(), from->skipped.begin(), from->skipped.end());
    to->renamed.insert(to->renamed.end(), from->renamed.begin(), from->renamed.end());
    to->unstorable += from->unstorable;
    *from = pack_walk_report{};
}

// What the set cannot store: refused, or with skip_unstorable left out
// with all below it (its line without the hint, which is for a refusal).
static void unstorable(walk_context *w, walk_entry *e, const std::string &what, const std::string &hint = "",
                       const std::string &skipped_line = "") {
    if (w->rules->skip_unstorable) {
        w->report->skipped.push_back(skipped_line.empty() ? problem_line(what, e->path) : skipped_line);
        e->skipped = true;
        return;
    }
    refuse(w, what, e->path, hint);
    ++w->report->unstorable;
    e->refused = true;
}

// A DOS directory holds one of names that differ only in case, and the
// host's extract takes them for one file (same_file.h): each later name of
// a group is refused beside the first.
static void note_collisions(walk_context *w, std::vector<walk_entry> *entries) {
    std::map<std::string, std::vector<walk_entry *>> groups;
    for (walk_entry &e : *entries) groups[host_name_key(e.name)].push_back(&e);
    // Told a group at a time, where its first name sorts.
    for (walk_entry &e : *entries) {
        const std::vector<walk_entry *> &group = groups[host_name_key(e.name)];
        if (group.front() != &e) continue;
        for (size_t i = 1; i < group.size(); ++i) {
            walk_entry *later = group[i];
            if (w->rules->skip_unstorable) {
                w->report->skipped.push_back(printable(later->path) + " (its name differs only in case from " +
                                             printable(e.path) + ")");
                later->skipped = true;
            } else {
                w->report->problems.push_back(refused("names differ only in case: " + e.path + " and " + later->path));
                ++w->report->unstorable;
            }
        }
    }
}

// The name's own problems; a name DOS could not hold is a warning unless
// the rules refuse it or make it a short name. The first problem of a path
// is its only line.
static void check_name(walk_context *w, walk_entry *e) {
    const bool shorten = w->rules->dos_names == PACK_DOS_NAMES_SHORTEN;
    std::string why;
    bool is_file = e->info.kind == HOST_KIND_FILE;
    if (!carried(e->name)) {
        e->stored = e->name;  // below a refused directory the walk goes on with the host bytes
        if (shorten) e->short_name = true;
        else unstorable(w, e, "name cannot be stored in a DOS path");
    } else if (!stored_name(e->name, w->rules->raw_names, &e->stored, &why)) {
        e->stored = shorten ? stored_name_lossy(e->name) : e->name;
        if (shorten) e->short_name = true;
        else unstorable(w, e, why, "--raw-names stores the host bytes as they are");
    } else if (!(why = dos_name_fault(e->stored)).empty()) {
        if (shorten) {
            e->short_name = true;
        } else if (is_file && too_long(e->stored, LAYOUT_FILE_NAME_CAPACITY)) {
            unstorable(w, e, "file name longer than 12 characters",
                       w->rules->shorten_offered ? "--dos-names=shorten makes it 8.3" : "");
        } else if (w->rules->dos_names == PACK_DOS_NAMES_REFUSE) {
            unstorable(w, e, "name DOS could not hold (" + why + ")");
        } else {
            w->report->warnings.push_back(problem_line("name DOS could not hold (" + why + ")", e->path));
        }
    }
}

// The short names of a directory's entries, made over them all at once
// (short_names.h): a name kept is kept as stored, the others made short
// in the entries' order.
static void make_short_names(walk_context *w, std::vector<walk_entry> *entries, const std::string &dos) {
    std::vector<short_name_request> requests;
    std::vector<walk_entry *> of;
    for (walk_entry &e : *entries) {
        if (e.skipped || e.refused || e.info.kind == HOST_KIND_UNKNOWN) continue;
        requests.push_back({e.stored, !e.short_name});
        of.push_back(&e);
    }
    std::vector<std::string> names = dos_short_names(requests, w->rules->raw_names);
    pack_walk_report *report = w->report;
    for (size_t i = 0; i < of.size(); ++i) {
        walk_entry *e = of[i];
        w->report = &e->said;
        if (names[i].empty()) {
            unstorable(w, e, "name cannot be made a DOS name");
        } else if (names[i] != e->stored || e->short_name) {
            e->stored = names[i];
            w->report->renamed.push_back({dos.empty() ? e->stored : dos + "\\" + e->stored, e->relative});
        }
    }
    w->report = report;
}

// A symlink below an input with follow_links: what it points to, when the
// rules let it be packed; else the link cannot be stored.
static void follow_link(walk_context *w, walk_entry *e) {
    host_info target = host_stat(e->path.c_str(), true);
    if (target.kind == HOST_KIND_UNKNOWN && errno == ELOOP)
        return unstorable(w, e, "symlink loop", "a link it leads to leads back");
    if (target.kind == HOST_KIND_MISSING) return unstorable(w, e, "symlink to nothing");
    if (target.kind == HOST_KIND_UNKNOWN) {
        w->report->problems.push_back(failed_call("cannot read", e->path));
        e->refused = true;
        return;
    }
    file_id id{target.device, target.inode};
    if (w->rules->leave_out_file && w->rules->leave_out_file(w->rules->leave_out_ctx, id.first, id.second)) {
        e->skipped = true;  // a file of the set being written, left out as in the tree
        return;
    }
    if (!w->rules->follow_outside && !w->inside.count(id))
        return unstorable(w, e, "symlink leaving the inputs", "--follow-outside packs what it points to");
    if (target.kind == HOST_KIND_DIRECTORY && std::find(w->open.begin(), w->open.end(), id) != w->open.end())
        return unstorable(w, e, "symlink loop", "it points to a directory it lies in");
    e->info = target;
    e->through_link = true;
}

static void walk(walk_context *w, const std::string &host, const std::string &relative, const std::string &dos,
                 const host_info &self, const input_node *selected);

// One name of the directory at `dos`, in name order so that the report is
// too: its own problems, then a directory walked, a file checked and added.
static void walk_entry_of(walk_context *w, const std::string &dos, uint8_t index, walk_entry *e) {
    tell(w->report, &e->said);
    if (e->skipped) return;
    if (e->info.kind != HOST_KIND_FILE && e->info.kind != HOST_KIND_DIRECTORY) return;  // said in kind_problems
    e->dos_path = dos.empty() ? e->stored : dos + "\\" + e->stored;
    if (e->info.kind == HOST_KIND_DIRECTORY) {
        // Each level below the first too long would say the same again.
        if (too_long(e->dos_path, LAYOUT_DIRECTORY_NAME_CAPACITY) && !too_long(dos, LAYOUT_DIRECTORY_NAME_CAPACITY)) {
            unstorable(w, e, "directory path longer than 259 characters");
            if (e->skipped) return;
        }
        walk(w, e->path, e->relative, e->dos_path, e->info, e->selected);
        return;
    }
    if (e->refused) return;
    if (too_long(e->dos_path, LAYOUT_PATH_CAPACITY)) {
        if (!too_long(dos, LAYOUT_DIRECTORY_NAME_CAPACITY)) unstorable(w, e, "destination path longer than 259 characters");
        return;
    }
    pack_file f{e->path, e->stored, index, e->info.size, e->info.device, e->info.inode, e->info.modified,
                e->info.changed, e->through_link};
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

// What is neither a file nor a directory, said in name order before the
// names' own problems.
static void kind_problems(walk_context *w, walk_entry *e) {
    const std::string hint = w->rules->command + " stopped; leave it out with --exclude";
    if (e->info.kind == HOST_KIND_SYMLINK) return unstorable(w, e, "symlink in the tree", hint);
    if (e->info.kind == HOST_KIND_OTHER) return unstorable(w, e, "special file in the tree", hint);
    if (e->info.kind != HOST_KIND_FILE && e->info.kind != HOST_KIND_DIRECTORY) {
        w->report->problems.push_back(failure{"cannot read", e->path, e->stat_error});
        e->refused = true;
    }
}

// The names of the directory to walk, each with its host path, below
// `selected` or as the host lists them; the set's own files left out.
static bool names_of(walk_context *w, const std::string &host, const std::string &relative, const host_info &self,
                     const input_node *selected, std::vector<walk_entry> *entries) {
    const pack_walk_rules *rules = w->rules;
    std::vector<std::string> listed;
    if (selected) {
        for (const auto &[name, node] : selected->below) listed.push_back(name);
    } else if (host_list_directory(host.c_str(), &listed) != 0) {
        failure why = failed_call("cannot read directory", host);
        out_of_memory_if(why.code);
        w->report->problems.push_back(why);
        return false;
    }
    for (const std::string &name : listed) {
        const input_node *node = selected ? &selected->below.at(name) : nullptr;
        std::string path = node ? node->host : host_join_path(host, name);
        if (rules->leave_out) {
            // An input named at the top lies in its own parent.
            host_info parent = self;
            if (node && host.empty()) {
                std::string up = host_parent_path(path);
                parent = host_stat(up.empty() ? "." : up.c_str(), true);
            }
            if (rules->leave_out(rules->leave_out_ctx, parent.device, parent.inode, name)) {
                // Named, it is refused: said, not passed over.
                if (node && node->whole) refuse(w, "one of the set's own files", path);
                continue;
            }
        }
        std::string below = relative.empty() ? name : relative + "/" + name;
        if (excluded(w, below)) continue;
        walk_entry e;
        e.name = name;
        e.path = path;
        e.relative = below;
        // What the user names is followed; what lies below it only with -L.
        e.info = host_stat(e.path.c_str(), node != nullptr);
        e.stat_error = e.info.kind == HOST_KIND_UNKNOWN ? failed_call("").code : 0;
        e.selected = node && !node->whole ? node : nullptr;
        entries->push_back(e);
    }
    return true;
}

// `host` is the directory's host path (also used in messages; "" for a
// top of inputs from several directories), `relative` its path below the
// set's top with "/" ("" for the top), `dos` that path as stored ("\\"
// between levels), `self` what it is, `selected` the levels named below it
// when only they are walked.
static void walk(walk_context *w, const std::string &host, const std::string &relative, const std::string &dos,
                 const host_info &self, const input_node *selected) {
    std::vector<walk_entry> entries;
    if (!names_of(w, host, relative, self, selected, &entries)) return;
    file_id id{self.device, self.inode};
    if (!host.empty()) w->open.push_back(id);

    if (w->rules->dos_names != PACK_DOS_NAMES_SHORTEN) note_collisions(w, &entries);
    pack_walk_report *report = w->report;
    for (walk_entry &e : entries) {
        if (e.skipped) continue;
        w->report = &e.said;
        if (e.info.kind == HOST_KIND_SYMLINK && w->rules->follow_links) follow_link(w, &e);
        if (!e.skipped && !e.refused) kind_problems(w, &e);
        if (!e.skipped && (e.info.kind == HOST_KIND_FILE || e.info.kind == HOST_KIND_DIRECTORY)) check_name(w, &e);
    }
    w->report = report;
    if (w->rules->dos_names == PACK_DOS_NAMES_SHORTEN) make_short_names(w, &entries, dos);

    bool holds_files = false, holds_any = false;
    for (const walk_entry &e : entries) {
        if (e.skipped) continue;
        holds_files |= e.info.kind == HOST_KIND_FILE;
        holds_any = true;
    }
    uint8_t index = 0;
    if (!dos.empty() && (holds_files || !holds_any)) {
        if (++w->directories_to_list == LAYOUT_MAX_DIRECTORIES + 1)
            refuse(w, "more than 64 directories to list (a set lists at most 64: torvask's own limit)",
                   host);
        w->tree->directories.push_back(dos);
        index = (uint8_t)w->tree->directories.size();
    }
    for (walk_entry &e : entries) walk_entry_of(w, dos, index, &e);
    if (!host.empty()) w->open.pop_back();
}

// Every file and directory the inputs hold, no link followed below them:
// where a link may lead without leaving the inputs.
static void collect_inside(walk_context *w, const std::string &host, const input_node *selected) {
    std::vector<std::string> names;
    if (selected) {
        for (const auto &[name, node] : selected->below) {
            host_info info = host_stat(node.host.c_str(), true);
            w->inside.insert({info.device, info.inode});
            if (info.kind == HOST_KIND_DIRECTORY) collect_inside(w, node.host, node.whole ? nullptr : &node);
        }
        return;
    }
    if (host_list_directory(host.c_str(), &names) != 0) {
        out_of_memory_if(errno);
        return;  // the walk says why
    }
    for (const std::string &name : names) {
        std::string path = host_join_path(host, name);
        host_info info = host_stat(path.c_str());
        if (info.kind != HOST_KIND_FILE && info.kind != HOST_KIND_DIRECTORY) continue;
        w->inside.insert({info.device, info.inode});
        if (info.kind == HOST_KIND_DIRECTORY) collect_inside(w, path, nullptr);
    }
}

walk_result walk_inputs(const pack_inputs &inputs, const pack_walk_rules &rules, pack_tree *tree,
                        pack_walk_report *report) {
    *tree = pack_tree{};
    *report = pack_walk_report{};
    walk_context w;
    w.rules = &rules;
    w.tree = tree;
    w.report = report;
    input_node top;
    if (!select_inputs(inputs, "cannot " + rules.command, &top, &report->problems)) return WALK_NO_TREE;
    host_info self{HOST_KIND_DIRECTORY, 0, 0, 0, 0, 0};
    if (!top.host.empty()) self = host_stat(top.host.c_str(), true);
    if (rules.follow_links && !rules.follow_outside) {
        if (!top.host.empty()) w.inside.insert({self.device, self.inode});
        collect_inside(&w, top.host, top.whole ? nullptr : &top);
    }
    walk(&w, top.host, "", "", self, top.whole ? nullptr : &top);
    return report->problems.empty() ? WALK_DONE : WALK_REFUSED;
}

walk_result walk_tree(const std::string &root, const pack_walk_rules &rules, pack_tree *tree,
                      pack_walk_report *report) {
    host_info info = host_stat(root.c_str(), true);
    if (info.kind != HOST_KIND_DIRECTORY) {
        failure why = failed_call("cannot " + rules.command + " from", root);
        // A tree that could not be looked at is not said to be no directory.
        if (info.kind != HOST_KIND_MISSING && info.kind != HOST_KIND_UNKNOWN) why.code = ENOTDIR;
        *tree = pack_tree{};
        *report = pack_walk_report{};
        report->problems.push_back(why);
        return WALK_NO_TREE;
    }
    pack_inputs inputs;
    inputs.paths = {root};
    inputs.one_directory_below = true;
    return walk_inputs(inputs, rules, tree, report);
}
