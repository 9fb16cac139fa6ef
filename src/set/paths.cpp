/*
 * Works on path text alone, without asking the host: it looks for ".." levels in DOS paths, and
 * builds or recognises the three-digit endings that number a set's big files.
 */
#include "set/paths.h"

#include <cstdio>
#include <cstring>

#include "text/dos_path.h"

bool path_is_unsafe(const char *path) {
    // A leading drive maps to the root as a separator does, so "C:.." is a
    // ".." level too.
    path = dos_skip_drive(path);
    const char *level = path;
    for (const char *p = path;; ++p) {
        if (dos_is_separator(*p) || *p == '\0') {
            // Exactly two dots count, so "a/../b" is unsafe while the levels "..." and "..x" pass.
            if (p - level == 2 && level[0] == '.' && level[1] == '.') return true;
            if (*p == '\0') return false;
            level = p + 1;
        }
    }
}

bool key_names_big_file(const std::string &path_key, const std::string &first_key, int count) {
    // The size tests come first because the subtraction is unsigned and would wrap for a shorter
    // key.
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
