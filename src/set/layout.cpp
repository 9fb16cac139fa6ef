#include "set/layout.h"

#include <cstdio>
#include <cstring>

#include "set/layout_format.h"
#include "set/paths.h"
#include "set/byte_source.h"
#include "text/dos_path.h"

// A NUL-terminated string of the set. The callers refuse every failure alike.
enum read_string_result {
    READ_STRING_OK = 0,        // stored with its NUL
    READ_STRING_SHORT = 1,     // a read failed before the NUL
    READ_STRING_TOO_LONG = 2,  // cut to capacity - 1 characters, capacity + 1 bytes consumed
    READ_STRING_NO_ROOM = 3,   // a capacity of 0 or below
};

static read_string_result read_string(char *destination, int16_t capacity, const byte_source *source) {
    if (capacity <= 0) return READ_STRING_NO_ROOM;
    int room = capacity;
    int stored = 0;
    for (;;) {
        unsigned char c;
        if (source_read(source, &c, 1) != 1) return READ_STRING_SHORT;
        if (--room < 0) {
            // Used up without a NUL: the byte just read is dropped.
            destination[capacity - 1] = '\0';
            return READ_STRING_TOO_LONG;
        }
        destination[stored++] = (char)c;
        if (c == '\0') return READ_STRING_OK;
    }
}

layout_result layout_read_directories(const byte_source *source, char *table, int16_t *count,
                                      int *failed_slot) {
    unsigned char raw[LAYOUT_COUNT_BYTES];
    if (source_read(source, raw, LAYOUT_COUNT_BYTES) < LAYOUT_COUNT_BYTES) return LAYOUT_NO_COUNT;
    *count = layout_get16(raw);
    // The table has room for 64 names; more is refused before any is read.
    if (*count > LAYOUT_MAX_DIRECTORIES) return LAYOUT_TOO_MANY_DIRS;
    for (int i = 0; i < *count; ++i) {
        char *slot = table + i * LAYOUT_DIRECTORY_NAME_CAPACITY;
        *failed_slot = i;
        if (read_string(slot, LAYOUT_DIRECTORY_NAME_CAPACITY, source) != READ_STRING_OK) return LAYOUT_BAD_DIR_NAME;
        // Every name is checked before any directory is made.
        if (path_is_unsafe(slot)) return LAYOUT_UNSAFE_DIR;
    }
    return LAYOUT_OK;
}

layout_result layout_read_entry(const byte_source *source, const char *table, int16_t count,
                                layout_entry *entry) {
    unsigned char index;
    if (source_read(source, &index, 1) != 1) return source_failed(source) ? LAYOUT_INDEX_READ_ERROR : LAYOUT_END;
    entry->directory_index = index;
    if (read_string(entry->file_name, LAYOUT_FILE_NAME_CAPACITY, source) != READ_STRING_OK) return LAYOUT_BAD_FILE_NAME;
    unsigned char raw[LAYOUT_LENGTH_BYTES];
    if (source_read(source, raw, LAYOUT_LENGTH_BYTES) < LAYOUT_LENGTH_BYTES) return LAYOUT_NO_LENGTH;
    entry->compressed_length = layout_get32(raw);

    // Index 0, and 129 to 255 (negative as a signed byte), mean the bare name.
    int k = (int8_t)(uint8_t)(index - 1);
    if (k >= 0 && k >= count) {
        snprintf(entry->destination, sizeof entry->destination, "%s", entry->file_name);
        return LAYOUT_BAD_INDEX;
    }
    const char *dir = k >= 0 ? table + k * LAYOUT_DIRECTORY_NAME_CAPACITY : "";
    size_t dir_len = strlen(dir);
    bool joined = dir_len > 0 && !dos_is_separator(dir[dir_len - 1]);
    snprintf(entry->destination, sizeof entry->destination, "%s%s%s", dir, joined ? "\\" : "",
             entry->file_name);
    if (dir_len + (joined ? 1 : 0) + strlen(entry->file_name) > LAYOUT_PATH_CAPACITY - 1)
        return LAYOUT_PATH_TOO_LONG;
    if (path_is_unsafe(entry->destination)) return LAYOUT_UNSAFE_PATH;
    if (entry->compressed_length < 0) return LAYOUT_NEGATIVE_LENGTH;
    return LAYOUT_OK;
}

const char *layout_result_words(layout_result result) {
    switch (result) {
    case LAYOUT_OK:
    case LAYOUT_END: return "";
    case LAYOUT_NO_COUNT: return "directory count missing";
    case LAYOUT_TOO_MANY_DIRS: return "more than 64 directories listed";
    case LAYOUT_BAD_DIR_NAME: return "a directory name is missing, cut off or longer than 259 characters";
    case LAYOUT_UNSAFE_DIR: return "unsafe directory name (a \"..\" level)";
    case LAYOUT_INDEX_READ_ERROR: return "read error at an entry";
    case LAYOUT_BAD_FILE_NAME: return "file name missing, cut off or longer than 12 characters";
    case LAYOUT_NO_LENGTH: return "compressed length missing or cut off";
    case LAYOUT_BAD_INDEX: return "directory index names no listed directory";
    case LAYOUT_NEGATIVE_LENGTH: return "negative compressed length";
    case LAYOUT_PATH_TOO_LONG: return "destination path longer than 259 characters";
    case LAYOUT_UNSAFE_PATH: return "unsafe destination path (a \"..\" level)";
    }
    return "";
}

bool layout_can_go_on(layout_result result, const layout_entry &entry) {
    // These are refused only once all three fields were read whole.
    bool fields_whole = result == LAYOUT_BAD_INDEX || result == LAYOUT_PATH_TOO_LONG ||
                        result == LAYOUT_UNSAFE_PATH;
    return fields_whole && entry.compressed_length >= 0;
}
