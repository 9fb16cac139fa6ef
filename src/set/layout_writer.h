// The writer of a set's layout (records in layout_format.h): the header,
// then each entry's three fields and its compressed data, cut into big
// files of at most the big-file size. The header lies wholly in NAME.000
// and an entry's three fields wholly in one big file: a big file ends early
// when they would not fit. Only data runs on from one big file to the next,
// and no big file is begun before a byte goes into it, so the set never
// ends in an empty big file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "set/layout_format.h"

// Where the bytes go: start_fn(ctx, k) begins big file k (0, 1, ...),
// write_fn appends bytes to the big file begun last. Both return false on
// failure.
typedef bool (*layout_start_fn)(void *ctx, int index);
typedef bool (*layout_bytes_fn)(void *ctx, const unsigned char *data, size_t size);

struct layout_writer {
    uint64_t big_file_size;
    layout_start_fn start_big_file;
    layout_bytes_fn write_bytes;
    void *ctx;
    int big_files;      // begun so far; the current one is big_files - 1
    uint64_t used;      // bytes in the current big file
    int listed;         // directory count of the header
    int64_t data_left;  // bytes the current entry still owes
};

enum layout_write_result {
    LAYOUT_WRITE_OK,
    LAYOUT_WRITE_FAILED,              // start_fn or write_fn failed
    LAYOUT_WRITE_TOO_MANY_BIG_FILES,  // a 1001st big file would be needed
    LAYOUT_WRITE_HEADER_TOO_BIG,      // the header does not fit one big file
    LAYOUT_WRITE_BAD_RECORD,          // a name, count, index or length the readers refuse
};

// What a result means, in a few words for a message. For
// LAYOUT_WRITE_FAILED the sink knows better what failed.
const char *layout_write_result_words(layout_write_result result);

// The longest run that must not be split: the index, a 12-character name
// with its NUL, and the length. A big-file size below it cannot hold every
// entry.
constexpr uint64_t LAYOUT_MAX_ENTRY_FIELDS = 1 + LAYOUT_FILE_NAME_CAPACITY + LAYOUT_LENGTH_BYTES;

void layout_writer_start(layout_writer *writer, uint64_t big_file_size, layout_start_fn start_fn,
                         layout_bytes_fn write_fn, void *ctx);

// The header: `count` names (at most 64, each at most 259 characters).
layout_write_result layout_write_directories(layout_writer *writer, const char *const *names, int count);

// An entry's three fields; then exactly `length` bytes of data must follow.
// The index is 0 or the number of a listed directory.
layout_write_result layout_write_entry(layout_writer *writer, uint8_t directory_index, const char *file_name,
                                       int32_t length);

// Data of the current entry, cut wherever a big file is full.
layout_write_result layout_write_data(layout_writer *writer, const unsigned char *data, size_t size);

// Big files begun so far; after the last entry, the set's count.
int layout_big_files(const layout_writer *writer);

// Bytes of the header size for `count` names: what NAME.000 must hold.
uint64_t layout_header_size(const char *const *names, int count);
