#include "host/host_tree.h"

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

// The drive or share a path starts with ("C:", "\\\\server\\share"), its
// length, 0 for none.
static size_t root_length(const std::string &path) {
    if (path.size() >= 2 && path[1] == ':') return 2;
    if (path.size() >= 2 && (path[0] == '/' || path[0] == '\\') && (path[1] == '/' || path[1] == '\\')) {
        size_t server = path.find_first_of("/\\", 2);
        if (server == std::string::npos) return path.size();
        size_t share = path.find_first_of("/\\", server + 1);
        return share == std::string::npos ? path.size() : share;
    }
    return 0;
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

std::string host_reach_as_dos(const std::string &host_path) {
    // "\\" separates levels on Windows as "/" does; no name holds one.
    if (host_path.empty()) return ".";
    size_t root = root_length(host_path);
    bool rooted = root > 0 || host_path[0] == '/' || host_path[0] == '\\';
    // A relative path stays below "./", so that nothing in it is taken for
    // a drive.
    if (!rooted) return "./" + host_path;
    std::string cwd = host_current_directory();
    size_t cwd_root = root_length(cwd);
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
    // No allocation: the wide name is made on the stack.
    wchar_t wide[4096];
    int n = MultiByteToWideChar(CP_UTF8, 0, host_path, -1, wide, (int)(sizeof wide / sizeof wide[0]));
    if (n <= 0) return;
    for (int i = 0; i < n; ++i)
        if (wide[i] == L'/') wide[i] = L'\\';
    DeleteFileW(wide);
}
