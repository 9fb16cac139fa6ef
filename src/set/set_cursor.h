// A set read through a byte source, big file after big file: the entries'
// fields, moving on over big files that end (or are empty) between
// entries, and an entry's data, which runs on from the end of one big file
// into the next. Both tools read every entry through here, so that this is
// the one place that knows how the big files follow one another.
#pragma once
#include <cstddef>
#include <cstdint>

#include "set/byte_source.h"
#include "set/layout.h"

enum set_data_state {
    SET_DATA_OK,
    SET_DATA_RAN_OUT,     // the last big file ended inside the data
    SET_DATA_READ_ERROR,  // a read failed (not at an end of file)
    SET_DATA_OPEN_FAILED, // the next big file could not be opened
};

struct set_cursor {
    byte_source source;
    // The big file read: its index, and whether the source has it open
    // (PART_NONE once the last one has been read, `current` then being the
    // count of big files).
    int current = -1;
    part_opened at = PART_FAILED;
    uint64_t data_in_current = 0;  // entry data read or passed over in it

    // The current entry's data.
    int64_t data_left = 0;
    set_data_state data_state = SET_DATA_OK;
    int data_first = -1;
    int data_failed = -1;
    // Why the source failed, for a message: at the last open that failed,
    // or at the read that ended the data; 0 when it told none.
    int error = 0;
};

// Makes big file `index` the one read, from `offset` bytes after its start.
part_opened set_cursor_open(set_cursor *cursor, int index, uint64_t offset);
void set_cursor_close(set_cursor *cursor);

enum set_entry_result {
    SET_ENTRY_OK,
    SET_ENTRY_END,          // the last big file ended between entries
    SET_ENTRY_BAD,          // the layout reader refused the entry (see *why)
    SET_ENTRY_OPEN_FAILED,  // the next big file could not be opened
};

// Reads the next entry's fields, moving on over big files that end (or are
// empty) before it.
set_entry_result set_read_entry(set_cursor *cursor, const char *table, int16_t count, layout_entry *entry,
                                layout_result *why);
// What a result means, in words that the current big file's name follows;
// "" for SET_ENTRY_OK, SET_ENTRY_END and SET_ENTRY_BAD (whose `why` says it).
const char *set_entry_result_words(set_entry_result result);

// Entry data: begin with the entry's length where the fields left the
// cursor, or at a place found earlier (see set_data_position), then read
// it in any pieces.
void set_data_begin(set_cursor *cursor, int32_t length);
void set_data_begin_at(set_cursor *cursor, int big_file, uint64_t offset, int32_t length);
// Up to `size` bytes of the entry's data, taken across big files; fewer
// only at the entry's end or when the set cannot deliver more.
size_t set_data_read(set_cursor *cursor, void *buffer, size_t size);
// One read of the source at most: fewer bytes also where a big file ends,
// the next one then being open to read on from.
size_t set_data_read_some(set_cursor *cursor, void *buffer, size_t size);
// Passes over what is left of the entry's data, across big files, without
// reading it.
void set_data_skip(set_cursor *cursor);
// Where the entry's data begins (after set_data_begin, before any of it is
// read or passed over): the current big file and the offset in it; when
// that big file ends there, the data begins in the next.
void set_data_position(const set_cursor *cursor, int *big_file, uint64_t *offset);

inline set_data_state set_data_status(const set_cursor *cursor) { return cursor->data_state; }
// The big file that held the entry's first data byte; -1 before any.
inline int set_data_first_big_file(const set_cursor *cursor) { return cursor->data_first; }
// The big file being read when the data stopped (for messages).
inline int set_data_failed_big_file(const set_cursor *cursor) { return cursor->data_failed; }
// Words for a state, that the name of the big file where it stopped
// follows; "" for SET_DATA_OK.
const char *set_data_state_words(set_data_state state);
