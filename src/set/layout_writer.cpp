#include "set/layout_writer.h"

#include <cstring>

static uint64_t volume_size;
static layout_start_fn start_big_file;
static layout_bytes_fn write_bytes;
static int big_files;       // begun so far; the current one is big_files - 1
static uint64_t used;       // bytes in the current big file
static int listed;          // directory count of the header
static int64_t data_left;   // bytes the current entry still owes

void layout_writer_start(uint64_t size, layout_start_fn start_fn, layout_bytes_fn write_fn) {
    volume_size = size;
    start_big_file = start_fn;
    write_bytes = write_fn;
    big_files = 0;
    used = 0;
    listed = 0;
    data_left = 0;
}

static layout_write_result begin_next() {
    if (big_files >= LAYOUT_MAX_BIG_FILES) return LAYOUT_WRITE_TOO_MANY_BIG_FILES;
    if (!start_big_file(big_files)) return LAYOUT_WRITE_FAILED;
    ++big_files;
    used = 0;
    return LAYOUT_WRITE_OK;
}

// Writes a run that must lie in one big file, beginning the next one when
// the current one has no room left for all of it.
static layout_write_result write_whole(const unsigned char *data, size_t size) {
    if (big_files == 0 || volume_size - used < size) {
        layout_write_result r = begin_next();
        if (r != LAYOUT_WRITE_OK) return r;
    }
    if (!write_bytes(data, size)) return LAYOUT_WRITE_FAILED;
    used += size;
    return LAYOUT_WRITE_OK;
}

uint64_t layout_header_size(const char *const *names, int count) {
    uint64_t size = LAYOUT_COUNT_BYTES;
    for (int i = 0; i < count; ++i) size += strlen(names[i]) + 1;
    return size;
}

layout_write_result layout_write_directories(const char *const *names, int count) {
    if (count < 0 || count > LAYOUT_MAX_DIRECTORIES) return LAYOUT_WRITE_BAD_RECORD;
    for (int i = 0; i < count; ++i)
        if (strlen(names[i]) > LAYOUT_DIRECTORY_NAME_CAPACITY - 1) return LAYOUT_WRITE_BAD_RECORD;
    if (layout_header_size(names, count) > volume_size) return LAYOUT_WRITE_HEADER_TOO_BIG;
    listed = count;
    unsigned char raw[LAYOUT_COUNT_BYTES];
    layout_put16(raw, (int16_t)count);
    layout_write_result r = write_whole(raw, sizeof raw);
    for (int i = 0; i < count && r == LAYOUT_WRITE_OK; ++i)
        r = write_whole((const unsigned char *)names[i], strlen(names[i]) + 1);
    return r;
}

layout_write_result layout_write_entry(uint8_t directory_index, const char *file_name, int32_t length) {
    size_t name_size = strlen(file_name) + 1;
    if (data_left != 0 || name_size < 2 || name_size > LAYOUT_FILE_NAME_CAPACITY || length < 0 ||
        directory_index > listed)
        return LAYOUT_WRITE_BAD_RECORD;
    unsigned char fields[LAYOUT_MAX_ENTRY_FIELDS];
    fields[0] = directory_index;
    memcpy(fields + 1, file_name, name_size);
    layout_put32(fields + 1 + name_size, length);
    layout_write_result r = write_whole(fields, 1 + name_size + LAYOUT_LENGTH_BYTES);
    if (r == LAYOUT_WRITE_OK) data_left = length;
    return r;
}

layout_write_result layout_write_data(const unsigned char *data, size_t size) {
    if ((uint64_t)size > (uint64_t)data_left) return LAYOUT_WRITE_BAD_RECORD;
    while (size > 0) {
        if (used == volume_size) {
            layout_write_result r = begin_next();
            if (r != LAYOUT_WRITE_OK) return r;
        }
        uint64_t room = volume_size - used;
        size_t n = room < size ? (size_t)room : size;
        if (!write_bytes(data, n)) return LAYOUT_WRITE_FAILED;
        used += n;
        data += n;
        size -= n;
        data_left -= (int64_t)n;
    }
    return LAYOUT_WRITE_OK;
}

bool layout_entry_complete() { return data_left == 0; }

int layout_big_files() { return big_files; }
