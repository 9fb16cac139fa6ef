#include "bigfile/pack_walk.h"

#include "set/layout_format.h"
#include "host/dos_path.h"
#include "host/host.h"
#include "host/host_tree.h"

// The walk's outputs, which every level adds to.
struct walk_context {
    pack_tree *tree;
    std::string *error;
};

static bool fail(walk_context *w, const std::string &message) {
    *w->error = message;
    return false;
}

// A "\\" would split the name into levels, and a leading "C:" would be
// taken for a drive when the path is mapped back.
static bool carried(const std::string &name) {
    return name.find('\\') == std::string::npos && dos_skip_drive(name.c_str()) == name.c_str();
}

static bool readable(const std::string &reach) {
    host_file *f = host_open_dos(reach.c_str(), "rb");
    if (!f) return false;
    host_close(f);
    return true;
}

// `host` is the directory's host path (also used in messages), `dos` its
// path below the tree in DOS form ("" for the top).
static bool walk(walk_context *w, const std::string &host, const std::string &dos) {
    if (dos.size() > LAYOUT_DIRECTORY_NAME_CAPACITY - 1)
        return fail(w, "directory path longer than 259 characters: " + host);
    std::vector<std::string> names;
    if (host_list_directory(host.c_str(), &names) != 0) return fail(w, "cannot read directory " + host);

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
        index = (uint8_t)w->tree->directories.size();
    }

    for (size_t i = 0; i < names.size(); ++i) {
        const std::string &name = names[i];
        std::string path = host + "/" + name;
        std::string dos_path = dos.empty() ? name : dos + "\\" + name;
        if (infos[i].kind == HOST_KIND_DIRECTORY) {
            if (!walk(w, path, dos_path)) return false;
            continue;
        }
        if (name.size() > LAYOUT_FILE_NAME_CAPACITY - 1)
            return fail(w, "file name longer than 12 characters: " + path);
        if (dos_path.size() > LAYOUT_PATH_CAPACITY - 1)
            return fail(w, "destination path longer than 259 characters: " + path);
        pack_file f;
        f.reach = host_reach_as_dos(path);
        f.shown = path;
        f.name = name;
        f.directory_index = index;
        f.size = infos[i].size;
        if (f.reach.empty() || !readable(f.reach)) return fail(w, "cannot read file " + path);
        w->tree->files.push_back(f);
        w->tree->total_size += f.size;
    }
    return true;
}

bool walk_tree(const std::string &root, pack_tree *tree, std::string *error) {
    walk_context w{tree, error};
    *tree = pack_tree{};
    host_info info = host_stat(root.c_str(), true);
    if (info.kind != HOST_KIND_DIRECTORY) return fail(&w, "not a directory: " + root);
    if (host_reach_as_dos(root).empty()) return fail(&w, "cannot reach " + root + " (a \"\\\" in its path)");
    std::string top = root;
    while (top.size() > 1 && top.back() == '/') top.pop_back();
    return walk(&w, top, "");
}
