/*
 * Walks a directory tree depth first and gathers its directories and files into one pack_tree.
 * walk_tree checks the root and starts walk, which calls itself for each sub-directory; all levels
 * share one walk_context, so entries land in visiting order. A refusal made through fail ends the
 * whole walk at once, while names that differ only in case are noted and the walk goes on. Success
 * therefore needs both a true result from walk and an empty list of refusals. After a refusal the
 * tree may hold part of the entries.
 */
#include "bigfile/pack_walk.h"

#include <cerrno>
#include <map>

#include "set/layout_format.h"
#include "host/dos_path.h"
#include "host/host.h"
#include "host/host_identity.h"
#include "host/host_tree.h"

// The walk's outputs, which every level adds to, and what it leaves out.
struct walk_context {
    pack_tree *tree;
    std::vector<std::string> *refusals;
    pack_leave_out_fn leave_out;
    void *leave_out_ctx;
};

static bool fail(walk_context *w, const std::string &message) {
    w->refusals->push_back(message);
    return false;
}

// A "\\" would split the name into levels, and a leading "C:" would be
// taken for a drive when the path is mapped back.
static bool carried(const std::string &name) {
    // A pointer still at the start of the name means that no drive was skipped.
    return name.find('\\') == std::string::npos && dos_skip_drive(name.c_str()) == name.c_str();
}

static std::string lower_case(const std::string &s) {
    std::string l = s;
    for (char &c : l) c = dos_lower(c);
    return l;
}

std::string changed_message(const pack_file &file) { return file.path + " changed while it was packed"; }

// On success the caller owns the open file and must close it; on null, *error is set.
host_file *open_tree_file(const pack_file &file, std::string *error) {
    host_opened opened;
    host_file *f = host_open_by_path(file.path.c_str(), &opened);
    // These three codes tell of a symlink, a special file or a directory where the walk saw a
    // plain file, so they count as a change and not as a read failure.
    if (!f && errno != ELOOP && errno != ENXIO && errno != EISDIR) {
        *error = "cannot read file " + file.path;
        return nullptr;
    }
    // Device and inode show that the path still leads to the same file, and the size catches one
    // that has grown or shrunk since.
    if (f && opened.device == file.device && opened.inode == file.inode && opened.size == file.size) return f;
    if (f) host_close(f);  // read only: the result says nothing
    *error = changed_message(file);
    return nullptr;
}

// A DOS directory holds one of names that differ only in case: each later
// name of a group is refused beside the first, and the walk goes on to find
// the rest.
static void note_collisions(walk_context *w, const std::string &host, const std::vector<std::string> &names) {
    // The groups point into `names`, which must stay unchanged while they are in use.
    std::map<std::string, std::vector<const std::string *>> groups;
    for (const std::string &name : names) groups[lower_case(name)].push_back(&name);
    for (const std::string &name : names) {
        const std::vector<const std::string *> &group = groups[lower_case(name)];
        // Only the first name of a group reports, so with "A", "a" and "b" the pair is told once,
        // at "A".
        if (group.front() != &name) continue;
        for (size_t i = 1; i < group.size(); ++i)
            w->refusals->push_back("names differ only in case: " + host + "/" + name + " and " + host + "/" +
                                   *group[i]);
    }
}

// `host` is the directory's host path (also used in messages), `dos` its
// path below the tree in DOS form ("" for the top), `self` what it is.
static bool walk(walk_context *w, const std::string &host, const std::string &dos, const host_info &self) {
    if (dos.size() > LAYOUT_DIRECTORY_NAME_CAPACITY - 1)
        return fail(w, "directory path longer than 259 characters: " + host);
    std::vector<std::string> listed, names;
    if (host_list_directory(host.c_str(), &listed) != 0) return fail(w, "cannot read directory " + host);
    // The callback gets the identity of the directory that holds the name. What it leaves out is
    // never examined, and a directory with nothing else in it counts as empty below.
    for (const std::string &name : listed)
        if (!w->leave_out || !w->leave_out(w->leave_out_ctx, self.device, self.inode, name)) names.push_back(name);
    note_collisions(w, host, names);

    // All names are examined before any is recorded, because whether this directory is listed, and
    // so the number its files carry, depends on the whole of it. infos[i] belongs to names[i]: a
    // name that gets no info ends the walk.
    std::vector<host_info> infos;
    bool holds_files = false;
    for (const std::string &name : names) {
        std::string path = host + "/" + name;
        host_info info = host_stat(path.c_str());
        if (info.kind == HOST_KIND_SYMLINK) return fail(w, "symlink in the tree (not packed): " + path);
        if (info.kind == HOST_KIND_OTHER) return fail(w, "special file in the tree (not packed): " + path);
        if (info.kind != HOST_KIND_FILE && info.kind != HOST_KIND_DIRECTORY)
            return fail(w, "cannot read " + path);
        if (!carried(name)) return fail(w, "name cannot be stored in a DOS path: " + path);
        holds_files |= info.kind == HOST_KIND_FILE;
        infos.push_back(info);
    }

    uint8_t index = 0;
    if (!dos.empty() && (holds_files || names.empty())) {
        if ((int)w->tree->directories.size() >= LAYOUT_MAX_DIRECTORIES)
            return fail(w, "more than 64 directories to list (a set lists at most 64): " + host);
        w->tree->directories.push_back(dos);
        // Taken after the push, so the first listed directory is 1 and 0 stays free for the top.
        index = (uint8_t)w->tree->directories.size();
    }

    for (size_t i = 0; i < names.size(); ++i) {
        const std::string &name = names[i];
        std::string path = host + "/" + name;
        std::string dos_path = dos.empty() ? name : dos + "\\" + name;
        if (infos[i].kind == HOST_KIND_DIRECTORY) {
            // Deeper levels may list more directories, but `index` is already fixed, so files that
            // sort after this sub-directory keep the right number.
            if (!walk(w, path, dos_path, infos[i])) return false;
            continue;
        }
        if (name.size() > LAYOUT_FILE_NAME_CAPACITY - 1)
            return fail(w, "file name longer than 12 characters: " + path);
        if (dos_path.size() > LAYOUT_PATH_CAPACITY - 1)
            return fail(w, "destination path longer than 259 characters: " + path);
        pack_file f{path, name, index, infos[i].size, infos[i].device, infos[i].inode};
        std::string error;
        // Opened only to find an unreadable or changed file now; closing it at once keeps the
        // number of open files from growing with the tree.
        host_file *readable = open_tree_file(f, &error);
        if (!readable) return fail(w, error);
        host_close(readable);
        w->tree->files.push_back(f);
        w->tree->total_size += f.size;
    }
    return true;
}

bool walk_tree(const std::string &root, pack_leave_out_fn leave_out, void *leave_out_ctx, pack_tree *tree,
               std::vector<std::string> *refusals) {
    walk_context w{tree, refusals, leave_out, leave_out_ctx};
    *tree = pack_tree{};
    refusals->clear();
    host_info info = host_stat(root.c_str(), true);
    if (info.kind != HOST_KIND_DIRECTORY) return fail(&w, "not a directory: " + root);
    // "src//" becomes "src", so that joined paths have one separator; a lone "/" is kept.
    std::string top = root;
    while (top.size() > 1 && top.back() == '/') top.pop_back();
    return walk(&w, top, "", info) && refusals->empty();
}
