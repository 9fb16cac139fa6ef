#include "set/layout.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "set/layout_format.h"
#include "torvask/state.h"
#include "host/dos_path.h"
#include "host/host.h"

int read_string(char *destination, int16_t capacity, host_file *stream) {
    if (capacity <= 0) return 3;
    int room = capacity;
    int stored = 0;
    for (;;) {
        unsigned char c;
        if (host_read(&c, 1, stream) != 1) return 1;
        if (--room < 0) {
            // Used up without a NUL: the byte just read is dropped.
            destination[capacity - 1] = '\0';
            return 2;
        }
        destination[stored++] = (char)c;
        if (c == '\0') return 0;
    }
}

const char *layout_message(layout_result result) {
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
    return "";
}

bool path_is_unsafe(const char *path) {
    // A leading drive maps to the root as a separator does, so "C:.." is a
    // ".." level too.
    path = dos_skip_drive(path);
    const char *level = path;
    for (const char *p = path;; ++p) {
        if (dos_is_separator(*p) || *p == '\0') {
            if (p - level == 2 && level[0] == '.' && level[1] == '.') return true;
            if (*p == '\0') return false;
            level = p + 1;
        }
    }
}

layout_result layout_read_directories(host_file *stream, char *table, int16_t *count,
                                      int *failed_slot) {
    unsigned char raw[LAYOUT_COUNT_BYTES];
    if (host_read(raw, LAYOUT_COUNT_BYTES, stream) < LAYOUT_COUNT_BYTES) return LAYOUT_NO_COUNT;
    *count = layout_get16(raw);
    // The table has room for 64 names; more is refused before any is read.
    if (*count > LAYOUT_MAX_DIRECTORIES) return LAYOUT_TOO_MANY_DIRS;
    for (int i = 0; i < *count; ++i) {
        char *slot = table + i * LAYOUT_DIRECTORY_NAME_CAPACITY;
        *failed_slot = i;
        if (read_string(slot, LAYOUT_DIRECTORY_NAME_CAPACITY, stream) != 0) return LAYOUT_BAD_DIR_NAME;
        // Every name is checked before any directory is made.
        if (path_is_unsafe(slot)) return LAYOUT_UNSAFE_DIR;
    }
    return LAYOUT_OK;
}

layout_result layout_read_entry(host_file *stream, const char *table, int16_t count,
                                layout_entry *entry) {
    unsigned char index;
    if (host_read(&index, 1, stream) != 1) return host_eof(stream) ? LAYOUT_END : LAYOUT_INDEX_READ_ERROR;
    entry->directory_index = index;
    if (read_string(entry->file_name, LAYOUT_FILE_NAME_CAPACITY, stream) != 0) return LAYOUT_BAD_FILE_NAME;
    unsigned char raw[LAYOUT_LENGTH_BYTES];
    if (host_read(raw, LAYOUT_LENGTH_BYTES, stream) < LAYOUT_LENGTH_BYTES) return LAYOUT_NO_LENGTH;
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

void read_directory_list(host_file *stream) {
    int failed_slot = 0;
    layout_result r = layout_read_directories(stream, directory_table, &directory_count, &failed_slot);
    if (r == LAYOUT_OK) return;
    if (r == LAYOUT_TOO_MANY_DIRS)
        printf(layout_message(r), std::to_string(directory_count).c_str());
    else if (r == LAYOUT_UNSAFE_DIR)
        printf(layout_message(r), directory_slot(failed_slot));
    else
        fputs(layout_message(r), stdout);
    fatal_exit();
}

int read_entry_header(char *destination_path, int32_t *compressed_length, host_file *stream) {
    static layout_entry entry;
    layout_result r = layout_read_entry(stream, directory_table, directory_count, &entry);
    if (r == LAYOUT_END) return 1;
    if (r != LAYOUT_OK) {
        const char *subject = r == LAYOUT_BAD_INDEX ? entry.file_name : entry.destination;
        printf(layout_message(r), subject);
        fatal_exit();
    }
    memcpy(destination_path, entry.destination, strlen(entry.destination) + 1);
    *compressed_length = entry.compressed_length;
    return 0;
}
