// The host tree as the packing and inspecting tool walks it, each call
// counted by the failure switch.
#include "host/host_tree.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/fault.h"
#include "host/listings.h"
#include "host/platform.h"
#include "host/system.h"

host_info host_stat(const char *host_path, bool follow) {
    if (host_call("stat", host_path)) return {HOST_KIND_UNKNOWN, 0, 0, 0, 0, 0};
    host_facts facts;
    if (host_sys_stat_at(nullptr, host_path, follow, &facts) != 0)
        return {errno == ENOENT ? HOST_KIND_MISSING : HOST_KIND_UNKNOWN, 0, 0, 0, 0, 0};
    return {facts.kind, facts.size, facts.id.device, facts.id.inode, facts.modified, facts.changed};
}

int host_list_directory(const char *host_path, std::vector<std::string> *names) {
    names->clear();
    if (host_call("list", host_path)) return -1;
    int r = host_each_name(
        host_path,
        [](void *ctx, const char *name) {
            if (strcmp(name, ".") != 0 && strcmp(name, "..") != 0)
                static_cast<std::vector<std::string> *>(ctx)->push_back(name);
        },
        names);
    std::sort(names->begin(), names->end());
    return r;
}

int host_rename(dos_tree *tree, const char *from, const char *to, bool replace) {
    if (host_call("rename", to)) return -1;
    if (host_sys_rename_at(nullptr, from, to, replace) != 0) return -1;
    // A name goes and another comes; the rest of the listings still hold.
    host_note_deleted(tree, from);
    host_note_created(tree, to);
    return 0;
}

int host_make_directory(dos_tree *tree, const char *host_path) {
    if (host_call("mkdir", host_path)) return -1;
    if (host_sys_make_directory_at(nullptr, host_path) != 0) return -1;
    host_note_created(tree, host_path);
    return 0;
}

int host_change_directory(dos_tree *tree, const char *host_path) {
    if (host_call("chdir", host_path)) return -1;
    if (host_sys_change_directory(host_path) != 0) return -1;
    // The mapping remembers listings by paths relative to the current
    // directory, which now name other directories.
    host_forget_listings(tree);
    return 0;
}
