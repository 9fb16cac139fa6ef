#include "host/host_tree.h"

#include "host/host_paths.h"
#include "host/windows/wide.h"

std::string host_current_directory() {
    DWORD n = GetCurrentDirectoryW(0, nullptr);
    if (n == 0) return std::string();
    std::wstring dir(n, L'\0');
    n = GetCurrentDirectoryW(n, dir.data());
    if (n == 0 || n >= dir.size()) return std::string();
    dir.resize(n);
    return host_utf8(dir);
}

static bool same_root(const std::string &a, const std::string &b, size_t n) {
    if (b.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x == '\\') x = '/';
        if (y == '\\') y = '/';
        if (x >= 'a' && x <= 'z') x = (char)(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = (char)(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// A path below a drive's current directory ("D:GAME") as the whole path
// Windows takes it for; the path itself when it is not one, or when that
// cannot be told (then it fails as it is).
static std::string without_drive_relative(const std::string &host_path) {
    if (host_path.size() < 2 || host_path[1] != ':' || (host_path.size() > 2 && (host_path[2] == '/' || host_path[2] == '\\')))
        return host_path;
    std::wstring wide;
    if (!host_wide_path(host_path, &wide)) return host_path;
    DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (n == 0) return host_path;
    std::wstring full(n, L'\0');
    n = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
    if (n == 0 || n >= full.size()) return host_path;
    full.resize(n);
    return host_utf8(full);
}

std::string host_reach_as_dos(const std::string &given_path) {
    // "\\" separates levels on Windows as "/" does; no name holds one.
    if (given_path.empty()) return ".";
    const std::string host_path = without_drive_relative(given_path);
    size_t root = host_root_length(host_path);
    bool rooted = root > 0 || host_path[0] == '/' || host_path[0] == '\\';
    // A relative path stays below "./", so that nothing in it is taken for
    // a drive.
    if (!rooted) return "./" + host_path;
    std::string cwd = host_current_directory();
    size_t cwd_root = host_root_length(cwd);
    if (cwd.empty()) return std::string();
    std::string up;
    for (size_t i = cwd_root; i < cwd.size(); ++i)
        if ((cwd[i] == '/' || cwd[i] == '\\') && i + 1 < cwd.size() && cwd[i + 1] != '/' && cwd[i + 1] != '\\')
            up += "../";
    if (root > 0 && (root != cwd_root || !same_root(host_path, cwd, root))) {
        // Another drive: climbing, then the drive, which the services take
        // for that drive's path (see wide.cpp). A share cannot be named so.
        if (root != 2) return std::string();
        return (up.empty() ? std::string("../") : up) + host_path;
    }
    size_t rest = host_path.find_first_not_of("/\\", root);
    return (up.empty() ? std::string("./") : up) + (rest == std::string::npos ? std::string() : host_path.substr(rest));
}

void host_delete_in_signal(const char *host_path) {
    // The console's handler runs on a thread of its own while the others run
    // on (stop_signals.cpp), one handler at a time, so it may ask for the
    // whole path, which a path past MAX_PATH needs; the buffers are static,
    // as it may not allocate. The whole path is made 8 characters in, room
    // for its mark.
    static wchar_t typed[HOST_WIDE_PATH_MOST], whole[HOST_WIDE_PATH_MOST + 8];
    if (host_wide_in_signal(nullptr, host_path, typed, HOST_WIDE_PATH_MOST) <= 0) return;
    DWORD n = GetFullPathNameW(typed, HOST_WIDE_PATH_MOST, whole + 8, nullptr);
    const wchar_t *path = typed;
    if (n > 0 && n < HOST_WIDE_PATH_MOST) {
        size_t replaced;
        const wchar_t *mark = host_long_mark(whole + 8, &replaced);
        wchar_t *start = whole + 8 + replaced - wcslen(mark);
        for (size_t i = 0; mark[i]; ++i) start[i] = mark[i];
        path = start;
    }
    DeleteFileW(path);
}
