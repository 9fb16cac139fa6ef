// DOS paths onto the host: separators, the drive and the root, and names
// matched without regard to ASCII case.
#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "platform/host.h"

static bool is_separator(char c) { return c == '\\' || c == '/'; }

static char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

static bool same_ignoring_case(const char *a, const std::string &b) {
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i)
        if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
    return a[i] == '\0' && i == b.size();
}

// The spelling of `level` inside `dir` on the host: the exact name if an entry
// of that name exists, else the first (in byte order, so the choice is stable)
// entry that differs only in ASCII case, else the stored spelling.
static std::string match_level(const std::string &dir, const std::string &level, bool *found) {
    struct stat st;
    std::string exact = dir + "/" + level;
    if (lstat(exact.c_str(), &st) == 0) {
        *found = true;
        return level;
    }
    std::string best;
    bool have = false;
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *e = readdir(d)) {
            if (same_ignoring_case(e->d_name, level) && (!have || strcmp(e->d_name, best.c_str()) < 0)) {
                best = e->d_name;
                have = true;
            }
        }
        closedir(d);
    }
    *found = have;
    return have ? best : level;
}

std::string host_map_path(const char *dos_path) {
    const char *p = dos_path;
    if (!*p) return std::string();
    // A drive, and a leading separator, both mean the root of the set's
    // drive: the current directory.
    if (((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':') p += 2;
    std::string out = ".";
    bool searching = true;  // once a level is missing, nothing below it exists
    while (*p) {
        while (is_separator(*p)) ++p;
        if (!*p) break;
        const char *start = p;
        while (*p && !is_separator(*p)) ++p;
        std::string level(start, (size_t)(p - start));
        if (searching) {
            bool found = false;
            level = match_level(out, level, &found);
            searching = found;
        }
        out += "/";
        out += level;
    }
    // A path that ends in a separator names a directory.
    if (is_separator(dos_path[strlen(dos_path) - 1])) out += "/";
    return out;
}
