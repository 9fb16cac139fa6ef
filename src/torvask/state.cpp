/*
 * Holds the run's shared state and the two ways its output streams end. One flushes and closes a
 * finished stream and treats a failure as fatal; the other closes what is still open and exits.
 * Both rely on a null slot meaning closed.
 */
#include "torvask/state.h"

#include <cstdio>
#include <cstdlib>

#include "host/host.h"
#include "torvask/shown.h"

char *working_block[4];
char *directory_table;
int16_t directory_count;
char base_name[9];
int16_t number_of_big_files;
std::string temporary_name;
set_cursor big_file_cursor;
host_file *temporary_stream;
host_file *destination_stream;
dos_tree *run_tree;

static void close_once(host_file **stream) {
    if (*stream) {
        host_close(*stream);  // closing writes out what is buffered
        *stream = nullptr;
    }
}

void close_written(host_file **slot, const char *destination_path) {
    if (host_flush(*slot) != 0) {
        printf("Error writing %s\n", shown(destination_path));
        fatal_exit();  // closes the stream, still in its slot
    }
    // Emptied before the close, so that fatal_exit after a failed close does not close this stream
    // again.
    host_file *stream = *slot;
    *slot = nullptr;
    if (host_close(stream) != 0) {
        printf("Error writing %s\n", shown(destination_path));
        fatal_exit();
    }
}

void fatal_exit() {
    set_cursor_close(&big_file_cursor);
    close_once(&temporary_stream);
    close_once(&destination_stream);
    exit(1);  // standard output is written out here
}
