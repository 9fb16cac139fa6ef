// Memory that runs out on any thread (a worker's buffers, the walk's names,
// under a tight limit on address space) ends the run with a message and
// status 1, the files on their way under their temporary names deleted:
// never with an abort.
#pragma once

// Installs the handler; call at the start of main.
void out_of_memory_catch();

// A call the system failed for want of memory (ENOMEM, as opendir's
// buffer under a limit on address space) ends the run the same way: not a
// problem with the file or directory it was about.
void out_of_memory_if(int code);

// Also deletes, at that end, what `remove` deletes (pack's temporary big
// files); it runs as a signal handler would, so it may only delete.
void out_of_memory_also_remove(void (*remove)());

// A step that must not be cut short by want of memory holds a reserve
// while it runs: pack's swap, where an end halfway through its renames
// would leave a set of old and new big files. Memory that runs out then
// is taken from the reserve, once, and the step goes on. One thread alone
// may hold it. False when the reserve itself cannot be had.
bool out_of_memory_hold_reserve();
// Lets the reserve go, spent or not.
void out_of_memory_release_reserve();
