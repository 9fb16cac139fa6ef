#include "torvask/entry.h"

#include <cstdio>

#include "torvask/big_files.h"
#include "dcl/explode.h"
#include "torvask/shown.h"
#include "torvask/state.h"
#include "torvask/stop_signals.h"
#include "torvask/temporary.h"
#include "host/host.h"

// The unpacker keeps its streams as module state, as the rest of the run
// does; the decoder's context pointer is not needed.
static host_file *decoder_input;
static host_file *decoder_output;
static bool output_failed;  // recorded here, reported once the decoder returns

// Creates or truncates the destination as a binary write stream buffered on
// working block 2; returns only on success.
static host_file *open_destination(const char *path) {
    // A big file of the set is never truncated: the set must survive a run.
    // Held, so that no signal comes between the open and the record.
    static host_written where;
    hold_stop_signals();
    destination_stream = create_outside_set(path, &where);
    if (destination_stream) destination_begun(&where);
    release_stop_signals();
    if (!destination_stream) {
        printf("Could not open destination file -> %s\n", shown(path));
        fatal_exit();
    }
    if (host_setvbuf(destination_stream, working_block[2], STREAM_BUFFER_SIZE) != 0) {
        printf("Could not assign buffer for destination file -> %s\n", shown(path));
        fatal_exit();
    }
    return destination_stream;
}

// The decoder's callbacks: one read request from the temporary working file,
// one write to the destination file.
static unsigned decoder_read(char *buffer, unsigned short *count, void *) {
    return (unsigned)host_read(buffer, *count, decoder_input);
}

static void decoder_write(char *buffer, unsigned short *count, void *) {
    if (output_failed || *count == 0) return;
    if (host_write(buffer, *count, decoder_output) != *count) output_failed = true;
}

void decode_entry(const char *destination_path) {
    decoder_input = open_temporary("rb");
    decoder_output = open_destination(destination_path);
    output_failed = false;
    printf("Uncompressing %s\n", shown(destination_path));

    if (dcl_explode(decoder_read, decoder_write, working_block[3], nullptr) != DCL_OK) {
        printf("ERROR - could not uncompress compressed file -> %s\n", shown(destination_path));
        // Deleted while both streams are still open; fatal_exit closes them.
        delete_temporary();
        fatal_exit();
    }

    host_close(decoder_input);  // the result is not examined
    temporary_stream = nullptr;
    if (output_failed) {
        printf("Error writing %s\n", shown(destination_path));
        fatal_exit();
    }
    close_written(&destination_stream, destination_path);
    destination_done();
}
