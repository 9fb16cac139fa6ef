// Readers of the set's layout (see layout_format.h). They report what they
// found and never end a run, so that both tools share them; each tool turns
// a result into its own message.
#pragma once
#include <cstdint>

#include "set/layout_format.h"

struct byte_source;

enum layout_result {
    LAYOUT_OK,
    LAYOUT_END,               // the big file was at its end before the entry
    LAYOUT_NO_COUNT,          // directory count missing
    LAYOUT_TOO_MANY_DIRS,     // directory count above 64
    LAYOUT_BAD_DIR_NAME,      // a name missing, cut off or too long
    LAYOUT_UNSAFE_DIR,        // a listed name with a ".." level
    LAYOUT_INDEX_READ_ERROR,  // read error (not end of file) at the index
    LAYOUT_BAD_FILE_NAME,     // file name missing, cut off or too long
    LAYOUT_NO_LENGTH,         // compressed length missing or cut off
    LAYOUT_BAD_INDEX,         // index 1-128 above the directory count
    LAYOUT_NEGATIVE_LENGTH,
    LAYOUT_PATH_TOO_LONG,     // destination path above 259 characters
    LAYOUT_UNSAFE_PATH,       // destination path with a ".." level
};

// Each reads the big file `source` has open, from where it stands.

// Reads the header into `table` (slots of LAYOUT_DIRECTORY_NAME_CAPACITY) and
// *count. On LAYOUT_BAD_DIR_NAME or LAYOUT_UNSAFE_DIR, *failed_slot tells
// which name.
layout_result layout_read_directories(const byte_source *source, char *table, int16_t *count,
                                      int *failed_slot);

struct layout_entry {
    uint8_t directory_index;
    char file_name[16];
    int32_t compressed_length;
    // The destination path in DOS form; on LAYOUT_PATH_TOO_LONG as much as
    // the whole of it, for the message.
    char destination[LAYOUT_PATH_CAPACITY + 16];
};

layout_result layout_read_entry(const byte_source *source, const char *table, int16_t count,
                                layout_entry *entry);

// What a result means, in a few words for a message.
const char *layout_result_words(layout_result result);
// True when the reader refused an entry whose length is still known, so
// that the next entry can be found.
bool layout_can_go_on(layout_result result, const layout_entry &entry);
