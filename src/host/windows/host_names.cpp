// Tests, creations and deletions of names, each call counted by the failure
// switch.
#include <cerrno>
#include <string>
#include <vector>

#include "host/fault.h"
#include "host/host.h"
#include "host/listings.h"
#include "host/windows/handles.h"

// The errors that prove there is no such entry; a name Windows cannot accept cannot exist either.
// Other errors, such as a denied access, leave the answer HOST_UNKNOWN, so that callers do not
// take an unreadable entry for a free name.
static bool missing_error(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME;
}

host_presence host_exists(const char *host_path) {
    if (host_call("exists", host_path)) return HOST_UNKNOWN;
    std::wstring wide;
    if (!host_wide_path(host_path, &wide)) return HOST_UNKNOWN;
    // The entry itself: a reparse point, even a dangling one, is there.
    if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) return HOST_PRESENT;
    // The last error must be read before another system call can overwrite it.
    return missing_error(GetLastError()) ? HOST_MISSING : HOST_UNKNOWN;
}

host_presence host_exists_dos(const char *dos_path) {
    return host_exists(host_map_dos_path(dos_path).c_str());
}

host_presence host_exists_listed_dos(const char *dos_path) {
    bool unlisted = false;
    std::string path = host_map_dos_path_listed(dos_path, &unlisted);
    // The failure switch is asked before the unlisted answer is given, so the call is counted
    // whether or not the disk is consulted.
    if (host_call("exists", path.c_str())) return HOST_UNKNOWN;
    if (unlisted) return HOST_MISSING;
    std::wstring wide;
    if (!host_wide_path(path, &wide)) return HOST_UNKNOWN;
    if (GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES) return HOST_PRESENT;
    return missing_error(GetLastError()) ? HOST_MISSING : HOST_UNKNOWN;
}

// Stricter than host_exists_dos: the parent's levels are walked and held first, and a reparse
// point at the name itself gives HOST_UNKNOWN where the plain test says HOST_PRESENT. A missing
// level means the name is missing too; a level that is a link or a file (ENOTDIR) leaves it
// unknown.
host_presence host_exists_beneath_dos(const char *dos_path) {
    std::string path = host_map_dos_path(dos_path);
    if (host_call("exists", path.c_str())) return HOST_UNKNOWN;
    std::string name;
    if (host_hold_parent(path, &name) != 0) return errno == ENOENT ? HOST_MISSING : HOST_UNKNOWN;
    std::wstring wide;
    if (!host_wide_path(path, &wide)) return HOST_UNKNOWN;
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return missing_error(GetLastError()) ? HOST_MISSING : HOST_UNKNOWN;
    return attributes & FILE_ATTRIBUTE_REPARSE_POINT ? HOST_UNKNOWN : HOST_PRESENT;
}

bool host_is_existing_path(const char *host_path) {
    if (host_call("exists", host_path)) return false;
    host_handle_info facts;
    // Links are followed by opening the target, so a dangling link counts as no existing path.
    return host_path_facts(host_path, true, &facts);
}

// Whether this process's user may make files in a directory and pass
// through it, by the directory's access list.
static bool may_write_in(const std::wstring &dir) {
    const SECURITY_INFORMATION asked = OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD size = 0;
    // The first call has no buffer and is expected to fail; it serves to learn the size. A size
    // still 0 means the descriptor could not be read at all.
    GetFileSecurityW(dir.c_str(), asked, nullptr, 0, &size);
    if (size == 0) return false;
    std::vector<unsigned char> descriptor(size);
    if (!GetFileSecurityW(dir.c_str(), asked, descriptor.data(), size, &size)) return false;
    HANDLE token = nullptr, impersonation = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY, &token)) return false;
    bool allowed = false;
    // AccessCheck accepts only an impersonation token, while a process has a primary one, hence
    // the duplicate.
    if (DuplicateToken(token, SecurityImpersonation, &impersonation)) {
        GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
        DWORD wanted = FILE_ADD_FILE | FILE_TRAVERSE | DELETE, granted = 0;
        PRIVILEGE_SET privileges;
        DWORD privileges_size = sizeof privileges;
        BOOL status = FALSE;
        MapGenericMask(&wanted, &mapping);
        // The return value says only that the check could run; status holds the verdict, so both
        // must be true.
        allowed = AccessCheck(descriptor.data(), impersonation, wanted, &mapping, &privileges, &privileges_size,
                              &granted, &status) &&
                  status;
        CloseHandle(impersonation);
    }
    CloseHandle(token);
    return allowed;
}

bool host_is_writable_directory(const char *host_path) {
    if (host_call("exists", host_path)) return false;
    host_handle_info facts;
    std::wstring wide;
    // The order matters: facts are filled by the first call and may be read only if it succeeded.
    return host_path_facts(host_path, true, &facts) && facts.directory() && host_wide_path(host_path, &wide) &&
           may_write_in(wide);
}

host_presence host_identify_dos(const char *dos_path, host_identity *id) {
    std::string path = host_map_dos_path(dos_path);
    if (host_call("stat", path.c_str())) return HOST_UNKNOWN;
    host_handle_info facts;
    // Links are followed, so two names that lead to one file give the same identity. *id is
    // written only for HOST_PRESENT.
    if (!host_path_facts(path, true, &facts)) return errno == ENOENT ? HOST_MISSING : HOST_UNKNOWN;
    *id = facts.id();
    return HOST_PRESENT;
}

// Trailing slashes are cut before the parent is held. With "./a/b/" the walk would otherwise count
// "./a/b" as a parent level and fail, because that is the directory still to be made. The size
// test keeps a lone "/" whole.
int host_make_directory_dos(const char *dos_path) {
    std::string path = host_map_dos_path(dos_path);
    if (host_call("mkdir", path.c_str())) return -1;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::string name;
    if (host_hold_parent(path, &name) != 0) return -1;
    std::wstring wide;
    if (!host_wide_path(path, &wide)) return -1;
    if (!CreateDirectoryW(wide.c_str(), nullptr)) return host_fail_with_last_error();
    // Noted only after success, so the remembered listings do not gain a name that was never made.
    host_note_created(path);
    return 0;
}

// DeleteFileW refuses a directory and removes a symbolic link to a file rather than its target.
// The parent levels are not held here, unlike in host_make_directory_dos.
int host_delete(const char *host_path) {
    if (host_call("delete", host_path)) return -1;
    std::wstring wide;
    if (!host_wide_path(host_path, &wide)) return -1;
    if (!DeleteFileW(wide.c_str())) return host_fail_with_last_error();
    host_note_deleted(host_path);
    return 0;
}
