// The file primitives of system.h on Windows, over handles: every level a
// write goes below is held open without sharing its deletion (handles.cpp),
// and what stands at a name is opened with FILE_FLAG_OPEN_REPARSE_POINT
// unless links are to be followed, so that a reparse point is met itself.
#include "host/system.h"

#include <io.h>

#include <cerrno>
#include <vector>

#include "host/platform.h"
#include "host/stream.h"
#include "host/windows/handles.h"
#include "host/windows/wide.h"

const char host_path_separators[] = "/\\";
const bool host_paths_have_drives = true;
const bool host_names_reserved = true;
const bool host_names_are_bytes = false;

// The levels held, and the directory's host path with its separator, which
// the names in it are put after: Windows names a file by its whole path.
// And that path whole and marked, for a signal's handler, which may not
// allocate to make it.
struct host_dir {
    std::string prefix;
    std::vector<HANDLE> held;
    std::wstring whole;
};

static std::string path_at(const host_dir *dir, const char *name) {
    return dir ? dir->prefix + name : std::string(name);
}

static int failed(int error) {
    errno = error;
    return -1;
}

host_dir *host_sys_open_parent(const std::string &host_path, std::string *last) {
    size_t slash = host_path.find_last_of("/\\");
    last->assign(host_path, slash == std::string::npos ? 0 : slash + 1, std::string::npos);
    host_dir *dir = new host_dir{host_path.substr(0, slash == std::string::npos ? 0 : slash + 1), {}, {}};
    if (host_hold_levels(host_path, &dir->held) != 0 || !host_whole_wide_directory(dir->prefix, &dir->whole)) {
        int error = errno;
        host_sys_close_dir(dir);
        errno = error;
        return nullptr;
    }
    return dir;
}

// The held directory's path, whole: a climb to another drive ("../D:/SET/")
// names that drive's path already, a rooted path stays, and a relative one
// goes below the current directory as it is now.
static std::string whole_prefix(const std::string &prefix) {
    size_t at = 0;
    while (prefix.compare(at, 3, "../") == 0 || prefix.compare(at, 3, "..\\") == 0) at += 3;
    if (prefix.size() >= at + 2 && prefix[at + 1] == ':') return prefix.substr(at);
    if (!prefix.empty() && (prefix[0] == '/' || prefix[0] == '\\')) return prefix;
    std::string cwd = host_current_directory();
    return cwd.empty() ? prefix : cwd + "\\" + prefix;
}

host_dir *host_sys_hold_parent(const std::string &host_path, std::string *last) {
    host_dir *dir = host_sys_open_parent(host_path, last);
    if (dir) dir->prefix = whole_prefix(dir->prefix);
    return dir;
}

void host_sys_close_dir(host_dir *dir) {
    if (!dir) return;
    for (HANDLE h : dir->held) CloseHandle(h);
    delete dir;
}

static host_kind kind_of(const host_handle_info &facts, bool follow) {
    if (facts.reparse() && !follow) return HOST_KIND_SYMLINK;
    if (facts.directory()) return HOST_KIND_DIRECTORY;
    if (facts.regular()) return HOST_KIND_FILE;
    return HOST_KIND_OTHER;
}

static host_facts facts_of(const host_handle_info &info, bool follow) {
    const FILETIME &written = info.info.ftLastWriteTime;
    host_facts f = {kind_of(info, follow), 0, info.info.nNumberOfLinks, info.id(),
                    ((uint64_t)written.dwHighDateTime << 32) | written.dwLowDateTime, 0};
    if (f.kind == HOST_KIND_FILE) f.size = ((uint64_t)info.info.nFileSizeHigh << 32) | info.info.nFileSizeLow;
    return f;
}

static bool missing_error(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
}

host_kind host_sys_kind_at(const host_dir *dir, const char *name) {
    std::wstring wide;
    if (!host_wide_path(path_at(dir, name), &wide)) return HOST_KIND_UNKNOWN;
    // The entry itself: a reparse point, even a dangling one, is there.
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        errno = host_errno_of(error);
        return missing_error(error) ? HOST_KIND_MISSING : HOST_KIND_UNKNOWN;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return HOST_KIND_SYMLINK;
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? HOST_KIND_DIRECTORY : HOST_KIND_FILE;
}

int host_sys_stat_at(const host_dir *dir, const char *name, bool follow, host_facts *facts) {
    host_handle_info info;
    if (!host_path_facts(path_at(dir, name), follow, &info)) return -1;
    *facts = facts_of(info, follow);
    return 0;
}

int host_sys_open_at(const host_dir *dir, const char *name, int how, host_native *file, host_facts *facts) {
    bool writing = how & HOST_OPEN_WRITE, follow = how & HOST_OPEN_FOLLOW;
    DWORD disposition = (how & HOST_OPEN_NEW) ? CREATE_NEW : (how & HOST_OPEN_CREATE) ? OPEN_ALWAYS : OPEN_EXISTING;
    // A directory opens for reading too, to be told one.
    DWORD flags = (writing ? 0 : FILE_FLAG_BACKUP_SEMANTICS) | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE h = host_create_file(path_at(dir, name), writing ? GENERIC_WRITE : GENERIC_READ, disposition, flags);
    if (h == INVALID_HANDLE_VALUE) return -1;
    host_handle_info info;
    if (!host_handle_facts(h, &info)) {
        int error = errno;
        CloseHandle(h);
        return failed(error);
    }
    *facts = facts_of(info, follow);
    *file = (host_native)h;
    return 0;
}

int host_sys_facts(host_native file, host_facts *facts) {
    host_handle_info info;
    if (!host_handle_facts((HANDLE)file, &info)) return -1;
    *facts = facts_of(info, true);
    return 0;
}

void host_sys_close(host_native file) { CloseHandle((HANDLE)file); }

int host_sys_stream_facts(const host_file *f, host_facts *facts) {
    return host_sys_facts((host_native)_get_osfhandle(_fileno(f->stream)), facts);
}

int host_sys_lock(host_native file, bool wait) {
    // The first byte stands for the file: every taker locks that one.
    OVERLAPPED at = {};
    DWORD how = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
    if (LockFileEx((HANDLE)file, how, 0, 1, 0, &at)) return 0;
    DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? failed(EAGAIN) : host_fail_with_last_error();
}

int host_sys_truncate(host_native file) {
    LARGE_INTEGER start = {};
    if (!SetFilePointerEx((HANDLE)file, start, nullptr, FILE_BEGIN) || !SetEndOfFile((HANDLE)file))
        return host_fail_with_last_error();
    return 0;
}

long long host_sys_read_at(host_native file, uint64_t offset, void *buffer, size_t size) {
    // The offset goes with the read, so threads do not share a position.
    OVERLAPPED at = {};
    at.Offset = (DWORD)offset;
    at.OffsetHigh = (DWORD)(offset >> 32);
    DWORD chunk = size > 0x40000000 ? 0x40000000 : (DWORD)size, n = 0;
    if (!ReadFile((HANDLE)file, buffer, chunk, &n, &at))
        return GetLastError() == ERROR_HANDLE_EOF ? 0 : host_fail_with_last_error();
    return (long long)n;
}

host_file *host_sys_stream(host_native file, const char *mode, bool cut_at_close, const host_facts &facts) {
    return host_stream_on_handle((HANDLE)file, mode, cut_at_close, facts.id, (long long)facts.size);
}

// A private file is opened by its name each time: a handle held open would
// keep its name from being made again once it is deleted.
const bool host_sys_holds_private = false;

host_file *host_sys_held_stream(host_native, const char *, bool, const host_facts &) {
    errno = ENOSYS;
    return nullptr;
}

int host_sys_give_new_file_mode(const host_file *) { return 0; }  // the access list its directory passes on

int host_sys_make_directory_at(const host_dir *dir, const char *name) {
    std::wstring wide;
    if (!host_wide_path(path_at(dir, name), &wide)) return -1;
    return CreateDirectoryW(wide.c_str(), nullptr) ? 0 : host_fail_with_last_error();
}

int host_sys_unlink_at(const host_dir *dir, const char *name) {
    std::wstring wide;
    if (!host_wide_path(path_at(dir, name), &wide)) return -1;
    // A directory-like reparse point (a junction, a link to a directory) is
    // removed as a directory; what it leads to stays.
    DWORD attributes = GetFileAttributesW(wide.c_str());
    bool directory_link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                          (attributes & FILE_ATTRIBUTE_DIRECTORY);
    bool removed = directory_link ? RemoveDirectoryW(wide.c_str()) : DeleteFileW(wide.c_str());
    return removed ? 0 : host_fail_with_last_error();
}

void host_sys_unlink_at_in_signal(const host_dir *dir, const char *name) {
    // No allocation: the wide name is made on the stack, after the
    // directory's whole path made when it was opened.
    wchar_t wide[HOST_WIDE_PATH_MOST];
    if (host_wide_in_signal(dir ? dir->whole.c_str() : nullptr, name, wide, HOST_WIDE_PATH_MOST) > 0)
        DeleteFileW(wide);
}

int host_sys_rename_at(const host_dir *dir, const char *from, const char *to, bool replace) {
    std::wstring wide_from, wide_to;
    if (!host_wide_path(path_at(dir, from), &wide_from) || !host_wide_path(path_at(dir, to), &wide_to)) return -1;
    // Without MOVEFILE_REPLACE_EXISTING a name that appeared meanwhile is
    // never replaced; with it, a reparse point there is replaced itself.
    return MoveFileExW(wide_from.c_str(), wide_to.c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0) != 0
               ? 0
               : host_fail_with_last_error();
}

int host_sys_change_directory(const char *host_path) {
    std::wstring wide;
    if (!host_wide_path(host_path, &wide)) return -1;
    return SetCurrentDirectoryW(wide.c_str()) ? 0 : host_fail_with_last_error();
}

// Whether this process's user may make files in a directory and pass
// through it, by the directory's access list.
static bool may_write_in(const std::wstring &dir) {
    const SECURITY_INFORMATION asked = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    GetFileSecurityW(dir.c_str(), asked, nullptr, 0, &size);
    if (size == 0) return false;
    std::vector<unsigned char> descriptor(size);
    if (!GetFileSecurityW(dir.c_str(), asked, descriptor.data(), size, &size)) return false;
    HANDLE token = nullptr, impersonation = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &token)) return false;
    bool allowed = false;
    if (DuplicateToken(token, SecurityImpersonation, &impersonation)) {
        GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
        DWORD wanted = FILE_ADD_FILE | FILE_TRAVERSE | DELETE, granted = 0;
        PRIVILEGE_SET privileges;
        DWORD privileges_size = sizeof privileges;
        BOOL status = FALSE;
        MapGenericMask(&wanted, &mapping);
        allowed = AccessCheck(descriptor.data(), impersonation, wanted, &mapping, &privileges, &privileges_size,
                              &granted, &status) &&
                  status;
        CloseHandle(impersonation);
    }
    CloseHandle(token);
    return allowed;
}

bool host_sys_may_write_in(const char *host_path) {
    host_handle_info facts;
    std::wstring wide;
    return host_path_facts(host_path, true, &facts) && facts.directory() && host_wide_path(host_path, &wide) &&
           may_write_in(wide);
}

const char *const host_sys_temporary_variables[2] = {"TMP", "TEMP"};

bool host_sys_temporary_directory(std::string *dir) {
    wchar_t system[MAX_PATH + 1];
    DWORD n = GetTempPathW(MAX_PATH + 1, system);
    if (n == 0 || n > MAX_PATH) return false;
    *dir = host_utf8(system, n);
    return true;
}

int host_each_name(const std::string &dir, void (*add)(void *ctx, const char *name), void *ctx) {
    std::wstring pattern;
    if (!host_wide_path(dir + "/*", &pattern)) return -1;
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(pattern.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return host_fail_with_last_error();
    do add(ctx, host_utf8(found.cFileName, wcslen(found.cFileName)).c_str());
    while (FindNextFileW(h, &found));
    DWORD error = GetLastError();
    FindClose(h);
    if (error != ERROR_NO_MORE_FILES) return failed(host_errno_of(error));
    return 0;
}
