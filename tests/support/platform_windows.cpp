#include <windows.h>

#include <filesystem>

#include "platform.h"
#include "tool_run.h"

namespace fs = std::filesystem;

int make_directory(const std::string &path, unsigned) {
    std::error_code ec;
    return fs::create_directory(to_path(path), ec) ? 0 : -1;
}
int make_symlink(const std::string &, const std::string &) { return -1; }
int make_hard_link(const std::string &existing, const std::string &path) {
    std::error_code ec;
    fs::create_hard_link(to_path(existing), to_path(path), ec);
    return ec ? -1 : 0;
}
int make_fifo(const std::string &) { return -1; }
std::string link_target(const std::string &) { return ""; }

bool is_file_of_one_link(const std::string &path) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(to_path(path), ec)) && fs::hard_link_count(to_path(path), ec) == 1;
}

int change_mode(const std::string &path, unsigned mode) {
    std::error_code ec;
    fs::permissions(to_path(path), (mode & 0200) ? fs::perms::owner_write : fs::perms::none,
                    (mode & 0200) ? fs::perm_options::add : fs::perm_options::replace, ec);
    return ec ? -1 : 0;
}
bool running_as_root() { return false; }
