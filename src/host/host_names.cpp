// Tests, creations and deletions of names, each call counted by the failure
// switch.
#include <cerrno>
#include <cstring>
#include <string>

#include "host/fault.h"
#include "host/host.h"
#include "host/listings.h"
#include "host/platform.h"
#include "host/reserved_names.h"
#include "host/system.h"
#include "host/walked.h"
#include "text/cp437.h"
#include "text/utf8.h"

// Tests, makes and deletes names, given as host paths or as DOS paths that a tree maps first. The
// counted functions ask host_call before the system, and the tests reduce the kind found to
// present, missing or unknown. A creation or deletion that succeeds is then noted in the tree, so
// that its remembered listings keep up with the host.
static bool whole_utf8(const char *p, size_t size) {
    uint32_t code_point;
    for (size_t at = 0, n; at < size; at += n)
        if ((n = utf8_decode(p + at, size - at, &code_point)) == 0) return false;
    return true;
}

// Each level is judged alone, so one path may mix encodings: a level holding a lone byte 0x82 is
// not UTF-8 and is converted from CP437 to é, while a valid UTF-8 level beside it is kept.
// Separators are copied as they stand.
std::string host_raw_name(const char *stored) {
    if (host_names_are_bytes) return stored;
    std::string out;
    for (const char *level = stored;; ++level) {
        size_t size = strcspn(level, "\\/");
        const std::string bytes(level, size);
        out += whole_utf8(level, size) ? bytes : cp437_to_utf8(bytes);
        level += size;
        if (!*level) return out;
        out += *level;
    }
}

// Unknown stays apart from missing, so that a test that failed is not taken for absence.
static host_presence presence(host_kind kind) {
    return kind == HOST_KIND_MISSING ? HOST_MISSING : kind == HOST_KIND_UNKNOWN ? HOST_UNKNOWN : HOST_PRESENT;
}

// Not counted, so the probes of the path mapping do not add calls to the switch; an unknown kind
// reads as not present.
bool host_entry_present(const std::string &host_path) {
    return presence(host_sys_kind_at(nullptr, host_path.c_str())) == HOST_PRESENT;
}

host_presence host_exists(const char *host_path) {
    if (host_call("exists", host_path)) return HOST_UNKNOWN;
    return presence(host_sys_kind_at(nullptr, host_path));
}

host_presence host_exists_dos(dos_tree *tree, const char *dos_path) {
    return host_exists(host_map_dos_path(tree, dos_path).c_str());
}

host_presence host_exists_listed_dos(dos_tree *tree, const char *dos_path) {
    bool unlisted = false;
    std::string path = host_map_dos_path_listed(tree, dos_path, &unlisted);
    if (host_call("exists", path.c_str())) return HOST_UNKNOWN;
    // Answered from the remembered listing without a system call, but after host_call, so the test
    // is counted either way.
    if (unlisted) return HOST_MISSING;
    return presence(host_sys_kind_at(nullptr, path.c_str()));
}

host_presence host_exists_beneath_dos(dos_tree *tree, const char *dos_path) {
    std::string path = host_map_dos_path(tree, dos_path);
    if (host_call("exists", path.c_str())) return HOST_UNKNOWN;
    std::string name;
    host_dir *dir = host_walked_parent(tree, path, &name);
    if (!dir) return errno == ENOENT ? HOST_MISSING : HOST_UNKNOWN;
    // An empty name means the path is the walked directory itself, so that is tested.
    host_kind kind = host_sys_kind_at(dir, name.empty() ? "." : name.c_str());
    return kind == HOST_KIND_SYMLINK ? HOST_UNKNOWN : presence(kind);
}

bool host_is_writable_directory(const char *host_path) {
    if (host_call("exists", host_path)) return false;
    return host_sys_may_write_in(host_path);
}

// Follows links, so a link and its target give the same identity. *id is set only when the answer
// is HOST_PRESENT.
host_presence host_identify_dos(dos_tree *tree, const char *dos_path, host_identity *id) {
    std::string path = host_map_dos_path(tree, dos_path);
    if (host_call("stat", path.c_str())) return HOST_UNKNOWN;
    host_facts facts;
    if (host_sys_stat_at(nullptr, path.c_str(), true, &facts) != 0)
        return errno == ENOENT ? HOST_MISSING : HOST_UNKNOWN;
    *id = facts.id;
    return HOST_PRESENT;
}

int host_make_directory_dos(dos_tree *tree, const char *dos_path) {
    std::string path = host_map_dos_path(tree, dos_path);
    if (host_call("mkdir", path.c_str())) return -1;
    if (int reserved = host_name_fault_error(host_reserved_dos_name(tree, dos_path))) {
        errno = reserved;
        return -1;
    }
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // With trailing slashes gone, "./A/B/" is "./A/B": the name made is B, and it is noted in the
    // listing of "./A".
    std::string name;
    host_dir *dir = host_walked_parent(tree, path, &name);
    if (!dir || host_sys_make_directory_at(dir, name.c_str()) != 0) return -1;
    host_note_created(tree, path);
    return 0;
}

int host_delete(dos_tree *tree, const char *host_path) {
    if (host_call("delete", host_path)) return -1;
    if (host_sys_unlink_at(nullptr, host_path) != 0) return -1;
    // Noted only after the unlink succeeded, since noting also forgets every directory level found
    // so far.
    host_note_deleted(tree, host_path);
    return 0;
}
