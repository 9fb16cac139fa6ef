// A set opened by name for looking inside, never changed: its big files
// found by count or without a gap, the header and entries read through the
// layout readers, and entry data read straight from the big files, moving
// from one to the next inside an entry (no staging file).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "set/layout.h"

struct host_file;

struct set_big_file {
    std::string path;     // absolute host path
    std::string display;  // for messages
    std::string name;     // spelling found on disk
    uint64_t size;
    uint64_t device, inode;
};

enum set_data_state {
    SET_DATA_OK,
    SET_DATA_RAN_OUT,     // the last big file ended inside the data
    SET_DATA_READ_ERROR,  // a read failed (not at an end of file)
    SET_DATA_OPEN_FAILED, // the next big file could not be opened
};

// One set being read. Set up by set_find; every set_* call takes it.
struct set_reader {
    // The big files found.
    std::vector<set_big_file> files;
    int beyond_gap = -1;

    // The big file being read.
    host_file *stream = nullptr;
    int current = -1;
    uint64_t done_before = 0;  // sizes of the big files before the current one
    uint64_t read_in_current = 0;
    char stream_buffer[65536];

    // The current entry's data.
    int64_t data_left = 0;
    set_data_state data_state = SET_DATA_OK;
    int data_first = -1;
    int data_failed = -1;
};

enum set_find_result {
    SET_FOUND,
    SET_BAD_NAME,  // no base name, or a level the host layer cannot reach
    SET_MISSING,   // big file *missing of the set is not there
};

// Finds NAME.000, NAME.001, ... (matched without regard to case, as the
// unpacking run matches them): exactly `count` of them, or with a count of
// 0 as many as exist without a gap. NAME may hold a host directory.
set_find_result set_find(set_reader *set, const char *name, int count, int *missing);
// What a result of set_find(name, count) that left *missing means, as a
// message: "" for SET_FOUND.
std::string set_find_result_words(set_find_result result, const char *name, int count, int missing);

int set_count(const set_reader *set);
// The big file's name as the user would write it: NAME's directory and the
// spelling found on disk.
const std::string &set_display_name(const set_reader *set, int index);
// The found spelling alone (no directory).
const std::string &set_file_name(const set_reader *set, int index);
uint64_t set_size(const set_reader *set, int index);
uint64_t set_total_size(const set_reader *set);
// True when the host file is one of the set's big files, by whatever name.
bool set_holds(const set_reader *set, uint64_t device, uint64_t inode);
// Without a count: the first big file of that name that lies beyond the
// gap, which the set does not include; -1 when there is none.
int set_beyond_gap(const set_reader *set);

// Reading, from the start of NAME.000. Paths are absolute once found, so
// the current directory may change between set_find and set_start.
bool set_start(set_reader *set);  // false: NAME.000 could not be opened
host_file *set_stream(const set_reader *set);
int set_current(const set_reader *set);  // index of the current big file
void set_close(set_reader *set);

enum set_entry_result {
    SET_ENTRY_OK,
    SET_ENTRY_END,          // the last big file ended between entries
    SET_ENTRY_BAD,          // the layout reader refused the entry (see *why)
    SET_ENTRY_OPEN_FAILED,  // the next big file could not be opened
};

// Reads the next entry's fields, moving on over big files that end (or are
// empty) before it.
set_entry_result set_read_entry(set_reader *set, const char *table, int16_t count, layout_entry *entry,
                                layout_result *why);
// What a result means, in words that the current big file's name follows;
// "" for SET_ENTRY_OK, SET_ENTRY_END and SET_ENTRY_BAD (whose `why` says it).
const char *set_entry_result_words(set_entry_result result);

// Entry data: begin with the entry's length, then read it in any pieces.
void set_data_begin(set_reader *set, int32_t length);
// Up to `size` bytes of the entry's data, taken across big files; fewer
// only at the entry's end or when the set cannot deliver more.
size_t set_data_read(set_reader *set, void *buffer, size_t size);
// Passes over what is left of the entry's data, across big files, without
// reading it.
void set_data_skip(set_reader *set);
// Where the entry's data begins (after set_data_begin, before any of it is
// read or passed over): the current big file and the offset in it; when
// that big file ends there, the data begins in the next.
void set_data_position(const set_reader *set, int *big_file, uint64_t *offset);

set_data_state set_data_status(const set_reader *set);
// What the state means, for a message, with the name of the big file where
// the data stopped; "" while it is SET_DATA_OK.
std::string set_data_failure(const set_reader *set);
// The same words for a state met while reading the data elsewhere, in the
// big file of that index.
std::string set_data_state_failure(const set_reader *set, set_data_state state, int big_file);
// The big file that held the entry's first data byte; -1 before any.
int set_data_first_big_file(const set_reader *set);
// The big file being read when the data stopped (for messages).
int set_data_failed_big_file(const set_reader *set);

// Bytes of the set read so far (entry fields aside), for progress.
uint64_t set_bytes_done(const set_reader *set);
