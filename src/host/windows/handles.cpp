/*
 * Opens the directories above a path's last level one after another and keeps their handles, which
 * fixes the route to the file while the caller works there. Each level is opened as itself and
 * judged by its handle and its path together; a link or anything that is no directory ends the
 * walk with ENOTDIR. On success the caller owns the handles.
 */
#include "host/windows/handles.h"

#include <cerrno>

// Whether the path starts at a root or a drive, or with ".." once any leading "./" is passed:
// ".\..\X" does, "..X" does not, since a separator or the end must follow the dots.
static bool climbs(const std::string &path) {
    if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return true;
    if (path.size() >= 2 && path[1] == ':') return true;  // a drive
    size_t at = 0;
    while (path.compare(at, 2, "./") == 0 || path.compare(at, 2, ".\\") == 0) at += 2;
    return path.compare(at, 2, "..") == 0 && (at + 2 == path.size() || path[at + 2] == '/' || path[at + 2] == '\\');
}

// The path's own attributes as well as the handle's: wine shows a POSIX
// symbolic link to a directory as a reparse point by its path alone.
static void mark_reparse_by_path(const std::wstring &wide, host_handle_info *facts) {
    // The mark is only ever added: when the path cannot be asked, what the handle told stands.
    DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        facts->info.dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
}

// Backup semantics are what let CreateFileW open a directory at all, and opening the reparse point
// itself lets the test below see a link instead of its target.
static HANDLE hold_level(const std::string &path) {
    std::wstring wide;
    if (!host_wide_path(path, &wide)) return INVALID_HANDLE_VALUE;
    // No FILE_SHARE_DELETE: while held, nobody renames or removes it.
    HANDLE h = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        host_fail_with_last_error();
        return h;
    }
    host_handle_info facts;
    bool known = host_handle_facts(h, &facts);
    if (known) mark_reparse_by_path(wide, &facts);
    if (!known || !facts.directory() || facts.reparse()) {
        CloseHandle(h);
        errno = ENOTDIR;
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

int host_hold_levels(const std::string &host_path, std::vector<HANDLE> *held) {
    size_t slash = host_path.find_last_of("/\\");
    size_t end = slash == std::string::npos ? 0 : slash;  // the directory's levels end here
    // Such a path succeeds with nothing held.
    if (climbs(host_path)) return 0;
    std::string level, walked;
    for (size_t at = 0; at < end;) {
        size_t stop = host_path.find_first_of("/\\", at);
        if (stop == std::string::npos || stop > end) stop = end;
        level.assign(host_path, at, stop - at);
        // Levels are opened by their path from the start, the last one left out: "A/B/F" holds "A"
        // and then "A/B".
        walked.assign(host_path, 0, stop);
        at = stop + 1;
        if (level.empty() || level == ".") continue;
        HANDLE h = hold_level(walked);
        if (h == INVALID_HANDLE_VALUE) {
            int error = errno;
            // This closes whatever the vector holds, handles put there before the call included.
            for (HANDLE k : *held) CloseHandle(k);
            held->clear();
            errno = error;
            return -1;
        }
        held->push_back(h);
    }
    return 0;
}

bool host_handle_facts(HANDLE h, host_handle_info *facts) {
    if (!GetFileInformationByHandle(h, &facts->info)) return host_fail_with_last_error() == 0;
    facts->disk = GetFileType(h) == FILE_TYPE_DISK;
    return true;
}

bool host_path_facts(const std::string &host_path, bool follow, host_handle_info *facts) {
    HANDLE h = host_create_file(host_path, FILE_READ_ATTRIBUTES, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT));
    if (h == INVALID_HANDLE_VALUE) return false;
    bool ok = host_handle_facts(h, facts);
    CloseHandle(h);
    std::wstring wide;
    // Only when links are not followed: otherwise the handle describes the target, and the path's
    // attributes would mark it as a link again.
    if (ok && !follow && host_wide_path(host_path, &wide)) mark_reparse_by_path(wide, facts);
    return ok;
}
