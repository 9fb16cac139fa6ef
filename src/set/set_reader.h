// A set opened by name for looking inside, never changed: its big files
// found by count or without a gap, the header and entries read through the
// layout readers, and entry data read straight from the big files, moving
// from one to the next inside an entry (no staging file).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "set/layout.h"

struct host_file;

enum set_find_result {
    SET_FOUND,
    SET_BAD_NAME,  // no base name, or a level the host layer cannot reach
    SET_MISSING,   // big file *missing of the set is not there
};

// Finds NAME.000, NAME.001, ... (matched without regard to case, as the
// unpacking run matches them): exactly `count` of them, or with a count of
// 0 as many as exist without a gap. NAME may hold a host directory.
set_find_result set_find(const char *name, int count, int *missing);

int set_count();
// The big file's name as the user would write it: NAME's directory and the
// spelling found on disk.
const std::string &set_display_name(int index);
// The found spelling alone (no directory).
const std::string &set_file_name(int index);
uint64_t set_size(int index);
uint64_t set_total_size();
// True when the host file is one of the set's big files, by whatever name.
bool set_holds(uint64_t device, uint64_t inode);
// Without a count: the first big file of that name that lies beyond the
// gap, which the set does not include; -1 when there is none.
int set_beyond_gap();

// Reading, from the start of NAME.000. Paths are absolute once found, so
// the current directory may change between set_find and set_start.
bool set_start();  // false: NAME.000 could not be opened
host_file *set_stream();
int set_current();  // index of the current big file
void set_close();

enum set_entry_result {
    SET_ENTRY_OK,
    SET_ENTRY_END,          // the last big file ended between entries
    SET_ENTRY_BAD,          // the layout reader refused the entry (see *why)
    SET_ENTRY_OPEN_FAILED,  // the next big file could not be opened
};

// Reads the next entry's fields, moving on over big files that end (or are
// empty) before it.
set_entry_result set_read_entry(const char *table, int16_t count, layout_entry *entry,
                                layout_result *why);

// Entry data: begin with the entry's length, then read it in any pieces.
void set_data_begin(int32_t length);
// Up to `size` bytes of the entry's data, taken across big files; fewer
// only at the entry's end or when the set cannot deliver more.
size_t set_data_read(void *buffer, size_t size);
// Reads and drops what is left of the entry's data.
void set_data_skip();

enum set_data_state {
    SET_DATA_OK,
    SET_DATA_RAN_OUT,     // the last big file ended inside the data
    SET_DATA_READ_ERROR,  // a read failed (not at an end of file)
    SET_DATA_OPEN_FAILED, // the next big file could not be opened
};
set_data_state set_data_status();
// The big file that held the entry's first data byte; -1 before any.
int set_data_first_big_file();
// The big file being read when the data stopped (for messages).
int set_data_failed_big_file();

// Bytes of the set read so far (entry fields aside), for progress.
uint64_t set_bytes_done();
