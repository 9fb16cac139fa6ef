#include "set/paths.h"

#include <cstdio>
#include <cstring>

#include "host/dos_path.h"
#include "host/host.h"

bool path_is_unsafe(const char *path) {
    // A leading drive maps to the root as a separator does, so "C:.." is a
    // ".." level too.
    path = dos_skip_drive(path);
    const char *level = path;
    for (const char *p = path;; ++p) {
        if (dos_is_separator(*p) || *p == '\0') {
            if (p - level == 2 && level[0] == '.' && level[1] == '.') return true;
            if (*p == '\0') return false;
            level = p + 1;
        }
    }
}

// Tests the path (any entry of the name counts as present, an ordinary file
// too) and creates it when it is missing: false when creation fails. A
// level that is a symlink, when links are refused, is not present, so its
// making fails.
static bool make_level(const char *path, linked_levels links) {
    host_presence present = links == LINKED_LEVELS_REFUSED ? host_exists_beneath_dos(path) : host_exists_dos(path);
    if (present == HOST_PRESENT) return true;
    return host_make_directory_dos(path) == 0;
}

int make_directory_path(char *path, linked_levels links) {
    if (path[0] == '\0') return 0;
    // A leading separator stands for the root, which is never tested or made.
    char *p = dos_is_separator(path[0]) ? path + 1 : path;
    if (*p == '\0') return 0;
    for (; *p; ++p) {
        if (!dos_is_separator(*p)) continue;
        char separator = *p;
        *p = '\0';  // the path now names the levels up to here
        if (!make_level(path, links)) return 1;
        *p = separator;
    }
    if (dos_is_separator(path[strlen(path) - 1])) return 0;  // its last level was made above
    return make_level(path, links) ? 0 : 1;
}

bool key_names_big_file(const std::string &path_key, const std::string &first_key, int count) {
    if (path_key.size() != first_key.size() || first_key.size() < 3 ||
        path_key.compare(0, first_key.size() - 3, first_key, 0, first_key.size() - 3) != 0)
        return false;
    int number = 0;
    for (size_t i = path_key.size() - 3; i < path_key.size(); ++i) {
        if (path_key[i] < '0' || path_key[i] > '9') return false;
        number = number * 10 + (path_key[i] - '0');
    }
    return number < count;
}

std::string big_file_name(const std::string &base, int index) {
    char ext[16];
    snprintf(ext, sizeof ext, ".%03d", index);
    return base + ext;
}
