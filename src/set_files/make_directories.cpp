#include "set_files/make_directories.h"

#include <cerrno>
#include <cstring>

#include "text/dos_path.h"
#include "host/host.h"
#include "host/host_tree.h"
#include "host/reserved_names.h"

// Tests the path (any entry of the name counts as present, an ordinary file
// too) and creates it when it is missing: false when creation fails. A
// level that is a symlink, when links are refused, is not present, so its
// making fails. Where links are followed, the last level must be a
// directory or a symlink: anything else there is made anew, which fails
// where a file stands, so that a listed directory is never taken for a file
// of its name. Above the last, the making of the level below refuses a file.
static bool make_level(dos_tree *tree, const char *path, linked_levels links, bool last) {
    // A device answers the test for presence, and is no directory: refused
    // before it is asked, whatever the host says of it.
    if (int reserved = host_name_fault_error(host_reserved_dos_name(tree, path))) {
        errno = reserved;
        return false;
    }
    bool untold = false;  // the test itself failed, with errno `why`
    int why = 0;
    if (links == LINKED_LEVELS_FOLLOWED && last) {
        host_kind kind = host_stat(host_map_dos_path(tree, path).c_str()).kind;
        if (kind == HOST_KIND_DIRECTORY || kind == HOST_KIND_SYMLINK) return true;
        untold = kind == HOST_KIND_UNKNOWN;
    } else {
        host_presence present =
            links == LINKED_LEVELS_REFUSED ? host_exists_beneath_dos(tree, path) : host_exists_dos(tree, path);
        if (present == HOST_PRESENT) return true;
        untold = present == HOST_UNKNOWN;
    }
    if (untold) why = errno;
    if (host_make_directory_dos(tree, path) == 0) return true;
    // Something is there, but what could not be told: that is the reason.
    if (untold && errno == EEXIST) errno = why;
    return false;
}

int make_directory_path(dos_tree *tree, char *path, linked_levels links) {
    if (path[0] == '\0') return 0;
    // A leading separator stands for the root, which is never tested or made.
    char *p = dos_is_separator(path[0]) ? path + 1 : path;
    if (*p == '\0') return 0;
    for (; *p; ++p) {
        if (!dos_is_separator(*p)) continue;
        char separator = *p;
        const char *rest = p + 1;
        while (dos_is_separator(*rest)) ++rest;
        *p = '\0';  // the path now names the levels up to here
        if (!make_level(tree, path, links, *rest == '\0')) return 1;
        *p = separator;
    }
    if (dos_is_separator(path[strlen(path) - 1])) return 0;  // its last level was made above
    return make_level(tree, path, links, true) ? 0 : 1;
}
