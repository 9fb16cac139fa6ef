// Our layer for the disk operating system's file services, on a POSIX or a
// Windows host (primitives in src/host/posix, src/host/windows, see
// system.h; all the rest is shared).
// Every file service of the tools goes through here, so that a test can make
// any single call fail (see fault.h) and so that the DOS paths of a set are
// mapped onto the host in one place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct host_file;  // a binary stdio stream, opaque to the callers
struct dos_tree;   // what a run knows of the files below it (dos_tree.h)
struct host_dir;   // a directory held open (system.h)

// Which file a name reaches, however it is named.
struct host_identity {
    uint64_t device, inode;
};

// --- Path mapping -----------------------------------------------------------
// A DOS path ("\\" or "/" between levels, maybe "X:" or a leading separator
// for the root) becomes a host path below the current directory, which
// stands for the root of the set's drive. Each level matches an existing
// entry without regard to case as same_file.h folds it, the exact spelling
// first; a level that matches nothing keeps its stored spelling. Every
// DOS-path call maps through a tree (dos_tree.h), which remembers what it
// has listed.
std::string host_map_dos_path(dos_tree *tree, const char *dos_path);

// How the DOS-path calls read a name's bytes, as a tree is told when it is
// made (dos_tree_names). A host that names files in
// bytes (POSIX) uses them as they are either way. A host that names files in
// Unicode (Windows) reads them as UTF-8 (the default: names a tool has
// turned into UTF-8, and host paths reached through host_reach_as_dos), or,
// with HOST_NAMES_CP437, as the code page 437 bytes a set stores, so that
// each file is named as DOS showed it. The host paths the calls give back
// are the host's own either way.
enum host_dos_names { HOST_NAMES_UTF8, HOST_NAMES_CP437 };

// A stored path to be written with its bytes as they are (bigfile's
// --raw-names), as the host can name it: as it is where names are bytes
// (POSIX). Where names are characters (Windows) no name is bytes that spell
// none, so each level that is not UTF-8 is read in code page 437, as every
// level is without --raw-names; a UTF-8 level stays as it is. Levels are
// mapped one by one, so that an entry lands in the directory its listed
// directory was made as.
std::string host_raw_name(const char *stored);

// --- Streams ----------------------------------------------------------------
// Opens a DOS path as a binary stream; mode is "rb" or "wb". On success the
// host path that was opened is stored in *opened (when given).
// "rb" opens regular files alone (symlinks to one are followed) and never
// blocks: a FIFO, a device, a socket or a directory is refused.
// "wb" reaches the file's directory level by level without passing a
// symlink at any level (see host_sys_open_parent in system.h for a host
// path the user named) and writes a regular file of one link alone: a
// symlink or a file of several hard links at the name is removed and a new
// file made in its place, what it led to untouched; a directory, a FIFO or
// anything else there is refused, and so is (errno EEXIST) a file the tree
// protects (dos_tree_protect), however reached, links followed; a path this
// host keeps for a device or a stream (reserved_names.h) is refused with
// HOST_ERROR_DEVICE_NAME or HOST_ERROR_STREAM_NAME (error_text.h), as the
// makings of a directory and of a pending file refuse it.
// With "wb" and `written`, where the file lies is stored there for a
// signal's handler (host_delete_written_in_signal).
struct host_written;
host_file *host_open_dos(dos_tree *tree, const char *dos_path, const char *mode, std::string *opened = nullptr,
                         host_written *written = nullptr);
// A file opened for writing as a signal's handler reaches it: its directory,
// which the tree holds, and its name there, in plain storage since the
// handler may not allocate (no directory when the name does not fit).
struct host_written {
    const host_dir *dir = nullptr;
    char name[256] = "";
};
// Deletes it from a signal handler, through its directory: no counting, no
// allocation.
void host_delete_written_in_signal(const host_written *written);
// A file of the tool's own, made by its first open and found again by each
// later one.
struct host_private_file {
    bool made = false;
    host_identity id{};  // the file the first open made
    // Where the host keeps it open from that open on (POSIX): the later
    // opens find it at its name and then read and write it through this,
    // so that a file swapped in between is never reached.
    intptr_t held = -1;
};
// Opens a file of the tool's own by its host name (used as it is), never
// through a symlink and never blocking. "wb" of a file not made yet creates
// it exclusively, refusing any entry of that name, readable and writable by
// us alone; any other open must find the file made at the name, as a regular
// file (errno EEXIST).
host_file *host_open_private(const char *host_name, const char *mode, host_private_file *file);
// Lets go of what the host holds of a private file; not counted.
void host_release_private(host_private_file *file);
// The process's standard output, whatever it is, as a stream to write and
// flush; never closed. Counted as an "open" of "-".
host_file *host_standard_output();
// The process's standard input, whatever it is, as a stream to read (in
// binary on Windows: no CR LF becomes a newline); never closed. Counted as
// an "open" of "-".
host_file *host_standard_input();
// The file an open stream reads or writes.
host_identity host_identity_of(const host_file *f);
// Full buffering on a caller buffer; 0 on success.
int host_setvbuf(host_file *f, char *buffer, size_t size);
size_t host_read(void *buffer, size_t size, host_file *f);
size_t host_write(const void *buffer, size_t size, host_file *f);
// Moves the stream to `offset` bytes from the file's start, to read or
// write there next; 0 on success.
int host_seek(host_file *f, uint64_t offset);
int host_flush(host_file *f);  // 0 on success
int host_close(host_file *f);  // 0 on success; the stream is gone either way
bool host_eof(const host_file *f);
// Moves a stream opened "rb" on by up to `size` bytes without reading them,
// no further than the end the file had when opened; the bytes passed over,
// fewer only at that end. Counted as a "seek"; on a failure *failed is set
// and 0 returned.
uint64_t host_skip(host_file *f, uint64_t size, bool *failed);
// Where a stream opened "rb" stands, in bytes from the file's start.
uint64_t host_position(const host_file *f);

// --- Reading at offsets -------------------------------------------------------
// A regular file read at given offsets, by several threads at once.
struct host_reader;
// Opens a host path used as it is, never blocking on what is not a regular
// file; with `expect`, refused (null, errno HOST_ERROR_REPLACED) unless it
// is that file. Counted as an "open".
host_reader *host_open_reader(const char *host_path, const host_identity *expect);
// Up to `size` bytes from `offset`; fewer at the end of the file, or on a
// failure, which host_reader_failed tells. Counted as a "read".
size_t host_read_at(host_reader *r, uint64_t offset, void *buffer, size_t size);
bool host_reader_failed(const host_reader *r);
// Null is allowed. Counted as a "close".
void host_close_reader(host_reader *r);

// --- Names ------------------------------------------------------------------
enum host_presence { HOST_PRESENT, HOST_MISSING, HOST_UNKNOWN };
// Whether any directory entry of the DOS path exists (a file, a directory or
// a symlink, even a dangling one); HOST_UNKNOWN when the test itself fails.
host_presence host_exists_dos(dos_tree *tree, const char *dos_path);
// The same test on a host path used as it is.
host_presence host_exists(const char *host_path);
// host_exists_dos, but a name that the remembered listing of its directory
// (see host_map_dos_path) lacks is missing without a test: a lookup of a
// missing name waits on the directory's lock, which files being made there
// hold. The tool is the only writer during the tree's life (dos_tree.h).
// Counted as an "exists" call.
host_presence host_exists_listed_dos(dos_tree *tree, const char *dos_path);
// Whether a host path names a directory (symlinks followed) that this user
// may write in and search; counted as an "exists" call.
bool host_is_writable_directory(const char *host_path);
// Whether the DOS path names an entry reached from the current directory
// without a symlink at any level, its last too: HOST_PRESENT, HOST_MISSING,
// or HOST_UNKNOWN when a level is a symlink or the test itself fails.
// Counted as an "exists" call.
host_presence host_exists_beneath_dos(dos_tree *tree, const char *dos_path);
// Which file a DOS path names now, symlinks followed: HOST_PRESENT with *id,
// HOST_MISSING, or HOST_UNKNOWN when the test fails. Counted as "stat".
host_presence host_identify_dos(dos_tree *tree, const char *dos_path, host_identity *id);
// Makes the last level of a DOS path, its levels above reached as a "wb"
// open reaches them (no symlink); 0 on success.
int host_make_directory_dos(dos_tree *tree, const char *dos_path);
// Deletes a host path; 0 on success. The tree (null for none) learns it.
int host_delete(dos_tree *tree, const char *host_path);
