#include "torvask/directories.h"

#include <cstdio>
#include <cstring>

#include "torvask/state.h"
#include "host/dos_path.h"
#include "host/host.h"

// Tests the path (any entry of the name counts as present, an ordinary file
// too) and creates it when it is missing: false when creation fails.
static bool make_level(const char *path) {
    if (host_exists_dos(path) == HOST_PRESENT) return true;
    return host_make_directory_dos(path) == 0;
}

int make_directory_path(char *path) {
    if (path[0] == '\0') return 0;
    // A leading separator stands for the root, which is never tested or made.
    char *p = dos_is_separator(path[0]) ? path + 1 : path;
    if (*p == '\0') return 0;
    for (; *p; ++p) {
        if (!dos_is_separator(*p)) continue;
        char separator = *p;
        *p = '\0';  // the path now names the levels up to here
        if (!make_level(path)) return 1;
        *p = separator;
    }
    if (dos_is_separator(path[strlen(path) - 1])) return 0;  // its last level was made above
    return make_level(path) ? 0 : 1;
}

void create_directories() {
    for (int i = 0; i < directory_count; ++i) {
        if (make_directory_path(directory_slot(i)) == 1) {
            printf("ERROR - Could not create sub-directory -> %s\n", directory_slot(i));
            fatal_exit();
        }
    }
}
