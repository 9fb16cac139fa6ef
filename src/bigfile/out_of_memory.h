// Memory that runs out on any thread (a worker's buffers, the walk's names,
// under a tight limit on address space) ends the run with a message and
// status 1, the files on their way under their temporary names deleted:
// never with an abort.
#pragma once

// Installs the handler; call at the start of main.
void out_of_memory_catch();

// Also deletes, at that end, what `remove` deletes (pack's temporary big
// files); it runs as a signal handler would, so it may only delete.
void out_of_memory_also_remove(void (*remove)());
