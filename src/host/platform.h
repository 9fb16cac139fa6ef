// What the shared files of the host layer (the failure switch, the path
// mapping, the stream calls) ask of the platform's own files.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

#include "host/host.h"

// The call trace's file, opened to append (made when missing); -1 when it
// cannot be opened. host_trace_append adds one whole line.
int host_trace_open(const char *host_path);
void host_trace_append(int trace, const char *line, size_t size);

// Whether an entry of that host path exists, a link itself not followed.
bool host_entry_present(const std::string &host_path);
// Each name in a host directory, "." and ".." among them (a platform's
// primitive, see system.h); 0, or -1 with errno when it cannot be read
// whole.
int host_each_name(const std::string &dir, void (*add)(void *ctx, const char *name), void *ctx);

// Cuts the file a stream writes at `size` bytes, the stream flushed; false
// on failure.
bool host_cut_stream(host_file *f, long long size);

// A DOS path's bytes, read as `how` says, as the host's own.
std::string host_dos_bytes(host_dos_names how, const char *dos_path);

// The system's own words for one of its error numbers (see
// HOST_ERROR_SYSTEM in error_text.h); false where it has none to give.
bool host_system_error_text(int number, std::string *words);

// Waits until the process ends (a signal's handler is ending it).
[[noreturn]] void host_wait_for_the_end();

// Where a stream stands, in bytes from the file's start; -1 on failure. And
// a move on by `size` bytes from there; false on failure.
long long host_stream_tell(FILE *stream);
bool host_stream_skip(FILE *stream, long long size);
