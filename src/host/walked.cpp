#include "host/walked.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "host/listings.h"
#include "host/system.h"

struct close_dir {
    void operator()(host_dir *dir) const { host_sys_close_dir(dir); }
};
static std::unordered_map<std::string, std::unique_ptr<host_dir, close_dir>> walked_directories;
static std::mutex walked_lock;  // extract's workers reach their directories at once

void host_forget_walked_directories() {
    std::lock_guard<std::mutex> hold(walked_lock);
    walked_directories.clear();
}

host_dir *host_walked_parent(const std::string &path, std::string *name) {
    std::lock_guard<std::mutex> hold(walked_lock);
    size_t slash = path.find_last_of(host_path_separators);
    std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash);
    auto it = walked_directories.find(dir);
    if (it != walked_directories.end()) {
        name->assign(path, slash == std::string::npos ? 0 : slash + 1, std::string::npos);
        return it->second.get();
    }
    host_dir *d = host_sys_open_parent(path, name);
    if (d) walked_directories.emplace(dir, std::unique_ptr<host_dir, close_dir>(d));
    return d;
}
