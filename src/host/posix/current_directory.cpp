#include "host/host_tree.h"

#include <unistd.h>

#include <climits>

std::string host_current_directory() {
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return std::string();
    return buf;
}

std::string host_reach_as_dos(const std::string &host_path) {
    if (host_path.find('\\') != std::string::npos) return std::string();
    if (host_path.empty()) return ".";
    // A relative path stays below "./", so that a first level such as "C:x"
    // is not taken for a drive.
    if (host_path[0] != '/') return "./" + host_path;
    std::string cwd = host_current_directory();
    if (cwd.empty()) return std::string();
    std::string up;
    for (size_t i = 0; i < cwd.size(); ++i)
        if (cwd[i] == '/' && i + 1 < cwd.size() && cwd[i + 1] != '/') up += "../";
    std::string rest = host_path.substr(host_path.find_first_not_of('/') == std::string::npos
                                            ? host_path.size()
                                            : host_path.find_first_not_of('/'));
    return (up.empty() ? std::string("./") : up) + rest;
}

void host_delete_in_signal(const char *host_path) { unlink(host_path); }
