/*
 * Splits a host path into a held directory and a last name, then opens files by name through that
 * directory.
 */
#include "host/held_directory.h"

#include <cerrno>

#include "host/fault.h"
#include "host/open_regular.h"
#include "host/system.h"

host_dir *host_hold_parent(const std::string &host_path, std::string *name) {
    size_t slash = host_path.find_last_of(host_path_separators);
    // Only the counted call below uses this text: "a/b" gives "a/", "/b" gives "/", a bare "b"
    // gives ".".
    std::string dir = slash == std::string::npos ? std::string(".") : host_path.substr(0, slash + 1);
    if (host_call("open", dir.c_str())) {
        errno = EIO;
        return nullptr;
    }
    return host_sys_hold_parent(host_path, name);
}

void host_release_held(host_dir *dir) { host_sys_close_dir(dir); }

host_file *host_open_held(const host_dir *dir, const char *name) {
    host_native file;
    host_facts facts;
    if (host_open_regular_counted(dir, name, &file, &facts) != 0) return nullptr;
    return host_sys_stream(file, "rb", false, facts);
}
