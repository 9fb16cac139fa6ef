#include "bigfile/read/directory_path.h"

#include <vector>

#include "host/host_paths.h"
#include "host/host_tree.h"

bool make_host_directory_path(const std::string &path, failure *why) {
    // Up from the path to the first level that exists, then the missing ones
    // made down again.
    std::vector<std::string> missing;
    for (std::string level = path; !level.empty(); level = host_parent_path(level)) {
        host_info info = host_stat(level.c_str(), true);
        if (info.kind == HOST_KIND_DIRECTORY) break;
        // One that cannot be reached (below a file, say) is tried as missing:
        // a level above it tells why, or making it does.
        if (info.kind != HOST_KIND_MISSING && info.kind != HOST_KIND_UNKNOWN) {
            *why = refused(level + " exists and is not a directory");
            return false;
        }
        missing.push_back(level);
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
