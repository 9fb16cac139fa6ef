// Reaching host paths level by level from the current directory, so that no
// level a tool writes below is ever a reparse point (a symbolic link, a
// junction), not even one swapped in after a check: each level is opened
// without following a reparse point and held open without sharing its
// deletion, so that it can be neither renamed nor removed while held.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "host/windows/wide.h"

// Holds each directory level of a host path below the current directory,
// the last level's directory too, in *held (see host_sys_open_parent in
// system.h). 0, or -1 with errno (ENOTDIR for a level that is a reparse
// point or no directory) and nothing held.
int host_hold_levels(const std::string &host_path, std::vector<HANDLE> *held);

// What an open handle is.
struct host_handle_info {
    BY_HANDLE_FILE_INFORMATION info;
    bool disk;  // GetFileType says FILE_TYPE_DISK
    bool directory() const { return info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY; }
    bool reparse() const { return info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT; }
    bool regular() const { return disk && !directory() && !reparse(); }
    host_identity id() const { return host_identity_of_info(info); }
};
bool host_handle_facts(HANDLE h, host_handle_info *facts);

// The facts of what a host path names, the reparse point itself unless
// `follow`; false with errno when nothing can be opened there.
bool host_path_facts(const std::string &host_path, bool follow, host_handle_info *facts);
