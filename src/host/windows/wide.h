// The boundary between the program's host paths (UTF-8, "/" or "\\" between
// levels) and the wide-character services of Windows, and the translation
// of the services' failures into errno values the callers test.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "host/host.h"

// A host path in UTF-16 with "\\" between levels, made whole and marked
// "\\?\" when the whole path would pass MAX_PATH; false with errno EILSEQ
// when it is not UTF-8, EINVAL when a ":" past the drive would name a
// stream of a file or a level ends in a dot or a blank (which Windows
// drops).
bool host_wide_path(const std::string &host_path, std::wstring *wide);
// UTF-8 text in UTF-16, as it is; false with errno EILSEQ when it is not
// UTF-8.
bool host_wide_text(const std::string &utf8, std::wstring *wide);
// The whole path that a wide path names from the current directory ("."
// for an empty one); false with errno set.
bool host_whole_wide_path(const std::wstring &wide, std::wstring *whole);
// How a whole path ("C:\\...", "\\\\server\\share\\...") reaches
// past MAX_PATH: the mark to put before it in place of its first *replaced
// characters, "\\\\?\\" before a drive's path, "\\\\?\\UNC\\" for
// a share's "\\\\"; none for a path marked already or a device's
// ("\\\\.\\"). No allocation.
const wchar_t *host_long_mark(const wchar_t *whole, size_t *replaced);
// A host directory whole, marked and ending in "\\": what a signal's
// handler puts a name after (host_wide_in_signal) to reach a file there
// however long the path and wherever the current directory is by then.
bool host_whole_wide_directory(const std::string &host_dir, std::wstring *whole);
// prefix (none when null), then a UTF-8 name with "\\" for "/", into out:
// no allocation, for a signal's handler. The length made, 0 when it does
// not fit in `capacity` characters with the ending zero.
int host_wide_in_signal(const wchar_t *prefix, const char *name, wchar_t *out, int capacity);
// The most characters a path may have, "\\?\" and the ending zero counted.
constexpr int HOST_WIDE_PATH_MOST = 32768;
// UTF-16 as UTF-8.
std::string host_utf8(const wchar_t *wide, size_t size);
inline std::string host_utf8(const std::wstring &wide) { return host_utf8(wide.data(), wide.size()); }

// UTF-16 as code page 437 ('?' for a character the code page lacks).
std::string host_wide_to_cp437(const wchar_t *wide);

// errno for GetLastError(), the value set too; gives -1.
int host_fail_with_last_error();
// errno for a Windows error code: the C library's code where one says it,
// else HOST_ERROR_SYSTEM plus the code (error_text.h).
int host_errno_of(DWORD error);

// Which file an open handle reaches (volume serial and file index).
host_identity host_identity_of_info(const BY_HANDLE_FILE_INFORMATION &info);

// Opens a host path with CreateFileW: every share mode granted (a file may
// be deleted or renamed while open, as on POSIX), never blocking on a
// device. INVALID_HANDLE_VALUE with errno set on failure.
// A file it creates takes the access list its directory passes on.
HANDLE host_create_file(const std::string &host_path, DWORD access, DWORD disposition, DWORD flags);

// A stream of host.h on an open handle ("rb", "wb" or "w+b") of the file
// and size given; the handle is closed and null given when the C library
// cannot take it.
host_file *host_stream_on_handle(HANDLE h, const char *mode, bool cut_at_close, host_identity id, long long size);
