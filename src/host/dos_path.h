// Facts of the DOS paths a set stores: "\\" and "/" both separate levels, a
// path may begin with a drive ("C:"), and names match without regard to
// ASCII case.
#pragma once

inline bool dos_is_separator(char c) { return c == '\\' || c == '/'; }

// The path without a leading drive.
inline const char *dos_skip_drive(const char *path) {
    bool letter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
    return letter && path[1] == ':' ? path + 2 : path;
}

inline char dos_lower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }
