// Our layer for the disk operating system's file services on a POSIX host.
// Every file service of the tools goes through here, so that a test can make
// any single call fail (see fault.h) and so that the DOS paths of a set are
// mapped onto the host in one place.
#pragma once
#include <cstddef>
#include <string>

struct host_file;  // a binary stdio stream, opaque to the callers

// --- Path mapping -----------------------------------------------------------
// A DOS path ("\\" or "/" between levels, maybe "X:" or a leading separator
// for the root) becomes a host path below the current directory, which
// stands for the root of the set's drive. Each level matches an existing
// entry without regard to ASCII case, the exact spelling first; a level that
// matches nothing keeps its stored spelling.
std::string host_map_dos_path(const char *dos_path);

// --- Streams ----------------------------------------------------------------
// Opens a DOS path as a binary stream; mode is "rb" or "wb". On success the
// host path that was opened is stored in *opened (when given).
host_file *host_open_dos(const char *dos_path, const char *mode, std::string *opened = nullptr);
// Opens the temporary working file by its host name (used as it is). The first
// "wb" creates it exclusively, refusing any entry of that name; every later
// open refuses a symlink and must find the same file again.
host_file *host_open_temporary(const char *host_name, const char *mode);
// Full buffering on a caller buffer; 0 on success.
int host_setvbuf(host_file *f, char *buffer, size_t size);
size_t host_read(void *buffer, size_t size, host_file *f);
size_t host_write(const void *buffer, size_t size, host_file *f);
int host_flush(host_file *f);  // 0 on success
int host_close(host_file *f);  // 0 on success; the stream is gone either way
bool host_eof(const host_file *f);

// --- Names ------------------------------------------------------------------
enum host_presence { HOST_PRESENT, HOST_MISSING, HOST_UNKNOWN };
// Whether any directory entry of the DOS path exists (a file, a directory or
// a symlink, even a dangling one); HOST_UNKNOWN when the test itself fails.
host_presence host_exists_dos(const char *dos_path);
// The same test on a host path used as it is.
host_presence host_exists(const char *host_path);
// Whether a host path names an existing path (symlinks followed).
bool host_is_existing_path(const char *host_path);
int host_make_directory_dos(const char *dos_path);  // 0 on success
int host_delete(const char *host_path);  // 0 on success
