#include "host/windows/wide.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/error_text.h"
#include "host/stream.h"
#include "text/cp437.h"

// Where a ":" may stand: after a drive letter, at the start or after the
// \\?\ mark. Anywhere else it would name a stream of a file (README.TXT:X
// writes a hidden part of README.TXT), which no DOS name means.
static bool colons_only_after_drive(const std::string &path) {
    size_t drive = path.compare(0, 4, "\\\\?\\") == 0 || path.compare(0, 4, "//?/") == 0 ? 5 : 1;
    for (size_t at = path.find(':'); at != std::string::npos; at = path.find(':', at + 1))
        if (at != drive) return false;
    return true;
}

static bool separator(char c) { return c == '/' || c == '\\'; }

// A path that climbs and then names a drive ("../../D:/SET/GAME.000", as
// host_reach_as_dos reaches a path on another drive) is that drive's path,
// from the last such drive on. No set's path climbs: a ".." level in one is
// refused before the host layer sees it.
static std::string across_drives(const std::string &path) {
    size_t cut = std::string::npos;
    size_t previous_start = 0, previous_size = 0;
    for (size_t at = 0; at <= path.size();) {
        size_t end = at;
        while (end < path.size() && !separator(path[end])) ++end;
        size_t size = end - at;
        bool drive = size == 2 && path[at + 1] == ':' &&
                     ((path[at] >= 'A' && path[at] <= 'Z') || (path[at] >= 'a' && path[at] <= 'z'));
        if (drive && previous_size == 2 && path.compare(previous_start, 2, "..") == 0) cut = at;
        previous_start = at;
        previous_size = size;
        at = end + 1;
    }
    if (cut == std::string::npos) return path;
    std::string on_drive = path.substr(cut);
    if (on_drive.size() == 2) on_drive += '\\';  // the drive's root, not its current directory
    return on_drive;
}

// Whether Windows would take every level as it is spelled: it drops the
// dots and blanks a level ends with ("..." is "." there, "README." is
// "README"), so a file would land under another name than the one asked for.
static bool levels_kept_as_spelled(const std::string &path) {
    for (size_t at = 0; at <= path.size();) {
        size_t end = at;
        while (end < path.size() && !separator(path[end])) ++end;
        size_t size = end - at;
        bool dots = (size == 1 && path[at] == '.') || (size == 2 && path.compare(at, 2, "..") == 0);
        if (size > 0 && !dots && (path[end - 1] == '.' || path[end - 1] == ' ')) return false;
        at = end + 1;
    }
    return true;
}

bool host_wide_text(const std::string &utf8, std::wstring *wide) {
    wide->clear();
    if (utf8.empty()) return true;
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), (int)utf8.size(), nullptr, 0);
    if (n <= 0) {
        errno = EILSEQ;
        return false;
    }
    wide->resize((size_t)n);
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), (int)utf8.size(), wide->data(), n);
    return true;
}

const wchar_t *host_long_mark(const wchar_t *whole, size_t *replaced) {
    *replaced = 0;
    if (whole[0] == L'\\' && whole[1] == L'\\') {
        if ((whole[2] == L'?' || whole[2] == L'.') && whole[3] == L'\\') return L"";
        *replaced = 2;
        return L"\\\\?\\UNC\\";
    }
    return L"\\\\?\\";
}

// A whole path as the services take it past MAX_PATH.
static std::wstring marked(const std::wstring &whole) {
    size_t replaced;
    const wchar_t *mark = host_long_mark(whole.c_str(), &replaced);
    return mark + whole.substr(replaced);
}

bool host_whole_wide_path(const std::wstring &wide, std::wstring *whole) {
    DWORD size = GetFullPathNameW(wide.empty() ? L"." : wide.c_str(), 0, nullptr, nullptr);
    whole->assign(size, L'\0');
    DWORD made = size ? GetFullPathNameW(wide.empty() ? L"." : wide.c_str(), size, whole->data(), nullptr) : 0;
    if (made == 0 || made >= size) return host_fail_with_last_error() == 0;
    whole->resize(made);
    return true;
}

bool host_wide_path(const std::string &given_path, std::wstring *wide) {
    wide->clear();
    if (given_path.empty()) return true;
    const std::string host_path = across_drives(given_path);
    if (!colons_only_after_drive(host_path) || !levels_kept_as_spelled(host_path)) {
        errno = EINVAL;
        return false;
    }
    if (!host_wide_text(host_path, wide)) return false;
    for (wchar_t &c : *wide)
        if (c == L'/') c = L'\\';
    // Past MAX_PATH (less the 12 characters a directory keeps for the short
    // names of its files) the services take a path only whole and marked.
    // The whole path decides: a short path below a deep current directory
    // passes the limit as surely as a long one typed out.
    std::wstring whole;
    if (!host_whole_wide_path(*wide, &whole)) return false;
    if (whole.size() >= MAX_PATH - 12) *wide = marked(whole);
    return true;
}

bool host_whole_wide_directory(const std::string &host_dir, std::wstring *whole) {
    std::wstring wide;
    if (!host_wide_path(host_dir, &wide) || !host_whole_wide_path(wide, whole)) return false;
    *whole = marked(*whole);
    if (whole->back() != L'\\') *whole += L'\\';
    return true;
}

int host_wide_in_signal(const wchar_t *prefix, const char *name, wchar_t *out, int capacity) {
    int n = 0;
    for (; prefix && prefix[n]; ++n)
        if (n + 1 >= capacity) return 0;
        else out[n] = prefix[n];
    int m = MultiByteToWideChar(CP_UTF8, 0, name, -1, out + n, capacity - n);
    if (m <= 0) return 0;
    for (int i = n; i < n + m; ++i)
        if (out[i] == L'/') out[i] = L'\\';
    return n + m - 1;
}

std::string host_utf8(const wchar_t *wide, size_t size) {
    if (size == 0) return std::string();
    int n = WideCharToMultiByte(CP_UTF8, 0, wide, (int)size, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? (size_t)n : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, wide, (int)size, out.data(), n, nullptr, nullptr);
    return out;
}

std::string host_wide_to_cp437(const wchar_t *wide) {
    std::string out;
    for (const wchar_t *p = wide; *p; ++p) {
        int byte = cp437_byte((uint32_t)*p);
        out += byte < 0 ? '?' : (char)byte;
    }
    return out;
}

int host_errno_of(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE: return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EBUSY;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION: return EPERM;
    // The rest keep the system's own number, and so its words.
    default: return error > 0 && error <= 0xFFFF ? HOST_ERROR_SYSTEM + (int)error : EIO;
    }
}

int host_fail_with_last_error() {
    errno = host_errno_of(GetLastError());
    return -1;
}

host_identity host_identity_of_info(const BY_HANDLE_FILE_INFORMATION &info) {
    return {(uint64_t)info.dwVolumeSerialNumber, ((uint64_t)info.nFileIndexHigh << 32) | info.nFileIndexLow};
}

HANDLE host_create_file(const std::string &host_path, DWORD access, DWORD disposition, DWORD flags) {
    std::wstring wide;
    if (!host_wide_path(host_path, &wide)) return INVALID_HANDLE_VALUE;
    HANDLE h = CreateFileW(wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           disposition, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) host_fail_with_last_error();
    return h;
}

host_file *host_stream_on_handle(HANDLE h, const char *mode, bool cut_at_close, host_identity id, long long size) {
    bool writing = mode[0] == 'w';
    int access = strchr(mode, '+') ? _O_RDWR : writing ? _O_WRONLY : _O_RDONLY;
    int fd = _open_osfhandle((intptr_t)h, access | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    FILE *stream = _fdopen(fd, mode);
    if (!stream) {
        _close(fd);
        return nullptr;
    }
    return new host_file{stream, false, cut_at_close, id, size, 0};
}
