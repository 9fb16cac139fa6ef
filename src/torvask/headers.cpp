/*
 * Reads the set's header and entries through the layout readers and turns each failure into a
 * printed message and the end of the run. read_directory_list must come first: it fills the shared
 * directory table and count that read_entry_header passes on to resolve each entry.
 */
#include "torvask/headers.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "set/layout.h"
#include "set/set_cursor.h"
#include "torvask/big_files.h"
#include "torvask/shown.h"
#include "torvask/state.h"

// The run's message for a result: a format with at most one "%s".
static const char *layout_message(layout_result result) {
    switch (result) {
    case LAYOUT_OK:
    case LAYOUT_END: return "";
    case LAYOUT_NO_COUNT: return "ERROR - Could not read number of directories from big file\n";
    case LAYOUT_TOO_MANY_DIRS: return "ERROR - more than 64 directories in big file -> %s\n";
    case LAYOUT_BAD_DIR_NAME: return "Error reading directory list from big file\n";
    case LAYOUT_UNSAFE_DIR: return "ERROR - unsafe path in big file -> %s\n";
    case LAYOUT_INDEX_READ_ERROR: return "Error reading directory name index from big file\n";
    case LAYOUT_BAD_FILE_NAME: return "Error reading file name from big file\n";
    case LAYOUT_NO_LENGTH: return "Error reading compressed file length from big file\n";
    case LAYOUT_BAD_INDEX: return "ERROR - directory index out of range in big file -> %s\n";
    case LAYOUT_NEGATIVE_LENGTH: return "ERROR - negative compressed file length in big file -> %s\n";
    case LAYOUT_PATH_TOO_LONG: return "ERROR - destination path too long in big file -> %s\n";
    case LAYOUT_UNSAFE_PATH: return "ERROR - unsafe path in big file -> %s\n";
    }
    // Reached only by a value that no case names; the empty string is still a valid format.
    return "";
}

void read_directory_list(const byte_source *source) {
    int failed_slot = 0;
    layout_result r = layout_read_directories(source, directory_table, &directory_count, &failed_slot);
    if (r == LAYOUT_OK) return;
    // Only these two results have a message that takes a subject here; the count is made a string
    // because the format expects "%s".
    if (r == LAYOUT_TOO_MANY_DIRS)
        printf(layout_message(r), std::to_string(directory_count).c_str());
    else if (r == LAYOUT_UNSAFE_DIR)
        printf(layout_message(r), shown(directory_slot(failed_slot)));
    else
        fputs(layout_message(r), stdout);
    fatal_exit();
}

int read_entry_header(char *destination_path, int32_t *compressed_length) {
    // Static, so each call overwrites the last entry; the destination is therefore copied out for
    // the caller.
    static layout_entry entry;
    layout_result r = LAYOUT_OK;
    set_entry_result found = set_read_entry(&big_file_cursor, directory_table, directory_count, &entry, &r);
    if (found == SET_ENTRY_END) return 1;
    if (found == SET_ENTRY_OPEN_FAILED) big_file_open_failed();
    if (found == SET_ENTRY_BAD) {
        // A bad index gives no directory to compose a destination with, so the stored file name is
        // shown instead.
        const char *subject = r == LAYOUT_BAD_INDEX ? entry.file_name : entry.destination;
        printf(layout_message(r), shown(subject));
        fatal_exit();
    }
    // The added 1 copies the terminating NUL; the caller's buffer must have room for it.
    memcpy(destination_path, entry.destination, strlen(entry.destination) + 1);
    *compressed_length = entry.compressed_length;
    return 0;
}
