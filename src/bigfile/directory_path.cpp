#include "bigfile/directory_path.h"

#include <vector>

#include "host/host_tree.h"

// The path up to its last level ("a/b" for "a/b/c", "/" for "/a"); "" for
// a path of one level, which the current directory holds.
static std::string parent_of(const std::string &path) {
    size_t end = path.find_last_not_of('/');
    size_t slash = end == std::string::npos ? std::string::npos : path.find_last_of('/', end);
    if (slash == std::string::npos) return "";
    size_t keep = path.find_last_not_of('/', slash);
    return keep == std::string::npos ? "/" : path.substr(0, keep + 1);
}

bool make_host_directory_path(const std::string &path, failure *why) {
    // Up from the path to the first level that exists, then the missing ones
    // made down again.
    std::vector<std::string> missing;
    for (std::string level = path; !level.empty(); level = parent_of(level)) {
        host_info info = host_stat(level.c_str(), true);
        if (info.kind == HOST_KIND_DIRECTORY) break;
        // One that cannot be reached (below a file, say) is tried as missing:
        // a level above it tells why, or making it does.
        if (info.kind != HOST_KIND_MISSING && info.kind != HOST_KIND_UNKNOWN) {
            *why = refused(level + " exists and is not a directory");
            return false;
        }
        missing.push_back(level);
        if (level == "/") break;
    }
    for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
        // No tree learns of it: the extraction enters the directory next,
        // which forgets them all.
        if (host_make_directory(nullptr, level->c_str()) == 0) continue;
        failure made = failed_call("cannot create directory", *level);
        // Made meanwhile by another is as good.
        if (host_stat(level->c_str(), true).kind != HOST_KIND_DIRECTORY) {
            *why = made;
            return false;
        }
    }
    return true;
}
