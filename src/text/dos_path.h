// Facts of the DOS paths a set stores: "\\" and "/" both separate levels, a
// path may begin with a drive ("C:"), and names match without regard to
// ASCII case.
#pragma once
#include <string>
#include <string_view>
#include <vector>

inline bool dos_is_separator(char c) { return c == '\\' || c == '/'; }

// The path without a leading drive.
inline const char *dos_skip_drive(const char *path) {
    bool letter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
    return letter && path[1] == ':' ? path + 2 : path;
}

// The levels of a DOS path, as the host mapping reaches them: without a
// drive, the root, "." or empty levels.
inline std::vector<std::string> dos_path_levels(const char *path) {
    std::vector<std::string> levels;
    std::string level;
    for (const char *p = dos_skip_drive(path);; ++p) {
        if (dos_is_separator(*p) || *p == '\0') {
            if (!level.empty() && level != ".") levels.push_back(level);
            level.clear();
            if (*p == '\0') return levels;
        } else {
            level += *p;
        }
    }
}

inline char dos_lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

// Whether two words are one but for the case of their ASCII letters (which
// names reach one file is same_file.h's).
inline bool dos_same_in_any_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (dos_lower(a[i]) != dos_lower(b[i])) return false;
    return true;
}
