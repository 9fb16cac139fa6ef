/*
 * Cuts a set's header, entries and data into big files and hands the bytes to the two callbacks
 * given to layout_writer_start. The directories come first, then each layout_write_entry, followed
 * by layout_write_data until data_left is 0. Header strings and entry fields pass through
 * write_whole, which keeps a run together; layout_write_data cuts wherever the limit falls. Both
 * share the used count, which begin_next resets.
 */
#include "set/layout_writer.h"

#include <cstring>

void layout_writer_start(layout_writer *w, uint64_t big_file_size, layout_start_fn start_fn,
                         layout_bytes_fn write_fn, void *ctx) {
    *w = layout_writer{big_file_size, start_fn, write_fn, ctx, 0, 0, 0, 0};
}

static layout_write_result begin_next(layout_writer *w) {
    if (w->big_files >= LAYOUT_MAX_BIG_FILES) return LAYOUT_WRITE_TOO_MANY_BIG_FILES;
    // big_files still excludes the new file, so it is that file's index: 0 first, 999 last. A
    // failed start is not counted.
    if (!w->start_big_file(w->ctx, w->big_files)) return LAYOUT_WRITE_FAILED;
    ++w->big_files;
    w->used = 0;
    return LAYOUT_WRITE_OK;
}

// Writes a run that must lie in one big file, beginning the next one when
// the current one has no room left for all of it.
static layout_write_result write_whole(layout_writer *w, const unsigned char *data, size_t size) {
    // With no big file begun, used is 0 and a run would seem to fit, hence the first test. At a
    // limit of 100 with 90 used, 10 bytes fit and 11 begin the next file. Room is not measured
    // again after begin_next.
    if (w->big_files == 0 || w->big_file_size - w->used < size) {
        layout_write_result r = begin_next(w);
        if (r != LAYOUT_WRITE_OK) return r;
    }
    if (!w->write_bytes(w->ctx, data, size)) return LAYOUT_WRITE_FAILED;
    w->used += size;
    return LAYOUT_WRITE_OK;
}

uint64_t layout_header_size(const char *const *names, int count) {
    uint64_t size = LAYOUT_COUNT_BYTES;
    for (int i = 0; i < count; ++i) size += strlen(names[i]) + 1;
    return size;
}

layout_write_result layout_write_directories(layout_writer *w, const char *const *names, int count) {
    if (count < 0 || count > LAYOUT_MAX_DIRECTORIES) return LAYOUT_WRITE_BAD_RECORD;
    for (int i = 0; i < count; ++i)
        if (strlen(names[i]) > LAYOUT_DIRECTORY_NAME_CAPACITY - 1) return LAYOUT_WRITE_BAD_RECORD;
    // This check on the total keeps the separate write_whole calls below in one big file, provided
    // nothing was written before them.
    if (layout_header_size(names, count) > w->big_file_size) return LAYOUT_WRITE_HEADER_TOO_BIG;
    w->listed = count;
    unsigned char raw[LAYOUT_COUNT_BYTES];
    layout_put16(raw, (int16_t)count);
    layout_write_result r = write_whole(w, raw, sizeof raw);
    for (int i = 0; i < count && r == LAYOUT_WRITE_OK; ++i)
        r = write_whole(w, (const unsigned char *)names[i], strlen(names[i]) + 1);
    return r;
}

layout_write_result layout_write_entry(layout_writer *w, uint8_t directory_index, const char *file_name,
                                       int32_t length) {
    size_t name_size = strlen(file_name) + 1;
    // name_size counts the NUL, so a size of 1 is an empty name.
    if (w->data_left != 0 || name_size < 2 || name_size > LAYOUT_FILE_NAME_CAPACITY || length < 0 ||
        directory_index > w->listed)
        return LAYOUT_WRITE_BAD_RECORD;
    unsigned char fields[LAYOUT_MAX_ENTRY_FIELDS];
    fields[0] = directory_index;
    memcpy(fields + 1, file_name, name_size);
    layout_put32(fields + 1 + name_size, length);
    layout_write_result r = write_whole(w, fields, 1 + name_size + LAYOUT_LENGTH_BYTES);
    if (r == LAYOUT_WRITE_OK) w->data_left = length;
    return r;
}

layout_write_result layout_write_data(layout_writer *w, const unsigned char *data, size_t size) {
    if ((uint64_t)size > (uint64_t)w->data_left) return LAYOUT_WRITE_BAD_RECORD;
    while (size > 0) {
        // Data ending exactly at the limit begins nothing. With 25 bytes to write, a limit of 100
        // and 90 used, 10 go here and 15 into the next file.
        if (w->used == w->big_file_size) {
            layout_write_result r = begin_next(w);
            if (r != LAYOUT_WRITE_OK) return r;
        }
        uint64_t room = w->big_file_size - w->used;
        size_t n = room < size ? (size_t)room : size;
        if (!w->write_bytes(w->ctx, data, n)) return LAYOUT_WRITE_FAILED;
        w->used += n;
        data += n;
        size -= n;
        w->data_left -= (int64_t)n;
    }
    return LAYOUT_WRITE_OK;
}

int layout_big_files(const layout_writer *w) { return w->big_files; }

const char *layout_write_result_words(layout_write_result result) {
    switch (result) {
    case LAYOUT_WRITE_OK: return "";
    case LAYOUT_WRITE_FAILED: return "a big file could not be written";
    case LAYOUT_WRITE_TOO_MANY_BIG_FILES: return "the set would need more than 1000 big files";
    case LAYOUT_WRITE_HEADER_TOO_BIG: return "the directory list does not fit in one big file";
    case LAYOUT_WRITE_BAD_RECORD: return "a record the set cannot hold";
    }
    return "";
}
