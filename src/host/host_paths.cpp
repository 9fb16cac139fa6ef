#include "host/host_paths.h"

#include <cstring>

#include "host/system.h"

static bool separator(char c) { return c != '\0' && strchr(host_path_separators, c) != nullptr; }

// A leading drive ("C:"), whose path may go on in its current directory.
static bool drive_alone(const std::string &path) {
    if (!host_paths_have_drives || path.size() != 2 || path[1] != ':') return false;
    char c = path[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

size_t host_root_length(const std::string &path) {
    if (!host_paths_have_drives || path.size() < 2) return 0;
    if (drive_alone(path.substr(0, 2))) return 2;
    // Two separators and a server's name: the server, then its share.
    if (!separator(path[0]) || !separator(path[1]) || path.size() < 3 || separator(path[2])) return 0;
    size_t at = 2;
    while (at < path.size() && !separator(path[at])) ++at;
    if (at == path.size()) return at;
    ++at;
    while (at < path.size() && !separator(path[at])) ++at;
    return at;
}

host_path_parts host_split_path(const std::string &path) {
    size_t start = host_root_length(path);
    size_t at = path.size();
    while (at > start && !separator(path[at - 1])) --at;
    return {path.substr(0, at), path.substr(at)};
}

std::string host_parent_path(const std::string &path) {
    size_t start = host_root_length(path);
    size_t end = path.size();
    while (end > start && separator(path[end - 1])) --end;
    if (end == start) return "";  // a root, a drive or a share alone, or nothing
    size_t last = end;
    while (last > start && !separator(path[last - 1])) --last;
    size_t keep = last;
    while (keep > start && separator(path[keep - 1])) --keep;
    // No separator before the last level: the drive's current directory,
    // or ours; only separators: the root.
    if (keep == start) return path.substr(0, last == start ? start : start + 1);
    return path.substr(0, keep);
}

std::string host_trim_separators(const std::string &path) {
    size_t start = host_root_length(path);
    size_t end = path.size();
    while (end > start + 1 && separator(path[end - 1])) --end;
    return path.substr(0, end);
}

std::string host_join_path(const std::string &dir, const std::string &name) {
    if (dir.empty() || separator(dir.back()) || drive_alone(dir)) return dir + name;
    size_t at = dir.size();
    while (at > 0 && !separator(dir[at - 1])) --at;
    return dir + (at > 0 ? dir[at - 1] : '/') + name;
}
