#include "torvask/directories.h"

#include <cstdio>
#include <cstring>

#include "host/dos_path.h"
#include "host/host.h"
#include "torvask/shown.h"
#include "torvask/state.h"

// Any entry of the name reached without a symlink counts as present, an
// ordinary file too; a missing level, or one that is a symlink, is made, and
// the making fails for the symlink: false when creation fails.
static bool make_level(const char *path) {
    if (host_exists_beneath_dos(path) == HOST_PRESENT) return true;
    return host_make_directory_dos(path) == 0;
}

// Makes every level of the DOS path that does not exist yet: false when a
// level cannot be created, the path then cut just behind it.
static bool make_listed_directory(char *path) {
    if (path[0] == '\0') return true;
    // A leading separator stands for the root, which is never tested or made.
    char *p = dos_is_separator(path[0]) ? path + 1 : path;
    if (*p == '\0') return true;
    for (; *p; ++p) {
        if (!dos_is_separator(*p)) continue;
        char separator = *p;
        *p = '\0';  // the path now names the levels up to here
        if (!make_level(path)) return false;
        *p = separator;
    }
    if (dos_is_separator(path[strlen(path) - 1])) return true;  // its last level was made above
    return make_level(path);
}

void create_directories() {
    for (int i = 0; i < directory_count; ++i) {
        if (!make_listed_directory(directory_slot(i))) {
            printf("ERROR - Could not create sub-directory -> %s\n", shown(directory_slot(i)));
            fatal_exit();
        }
    }
}
