// The process's own services, which are no file services and so are not
// counted by the failure switch: its number, whether a stream shows on a
// terminal, its command line, and ending at once.
#pragma once
#include <cstddef>
#include <cstdio>

#include "host/host.h"

// This process's number.
long host_process_id();

// Whether the stream (stdin, stdout or stderr) reads from or writes to a
// terminal (a console).
bool host_is_terminal(FILE *stream);

// The arguments as the user typed them, as a tool reads them: where the
// host hands a program its arguments as bytes, argv itself; where it keeps
// them as characters, turned into the bytes the tool's DOS-path calls read,
// as `how` says (see host_dos_names in host.h). Call once, at the start of
// main. On Windows it also sets a console up to show the bytes the tool
// writes (code page 437 or UTF-8, the progress line's escapes) until the
// process ends.
void host_command_line(int *argc, char ***argv, host_dos_names how);

// Whether an argument is the system's own way to ask a program for help:
// "/?" on Windows (where no file is named so); none elsewhere, where "/?"
// is a path.
bool host_asks_for_help(const char *arg);

// Ends the process at once with `status`: no buffer is flushed and no exit
// handler runs, so a signal handler may call it.
[[noreturn]] void host_exit_now(int status);

// Asks the allocator to keep memory once freed, up to large blocks, rather
// than hand it back to the system: for a program that allocates the same
// few blocks over and over on many threads, where each page returned and
// faulted in again stops every CPU to flush its address cache. Nothing
// where the allocator has no such setting.
void host_keep_freed_memory();

// Bounds what each thread started from now on takes beside what it
// allocates: a stack of `stack_size` bytes (written explicitly, so that it
// is not the size the stack limit happens to give), and no allocator arena
// of its own, each of which would reserve tens of megabytes of address
// space. Call before any thread starts. Nothing where the system has no
// such setting (on Windows a thread's stack is reserved, not committed).
void host_bound_thread_memory(size_t stack_size);

// Takes `size` bytes of memory from the system, untouched but counted as a
// limit on address space or commit counts them; null when they cannot be
// had. For holding room while threads start; host_give_back_memory
// returns it.
void *host_take_memory(size_t size);
void host_give_back_memory(void *block, size_t size);
