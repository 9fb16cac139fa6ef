// A set opened by name for looking inside, never changed: its big files
// found by count or without a gap, and read one after another through a
// set cursor (set/set_cursor.h) from the start of NAME.000.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "set/set_cursor.h"
#include "host/held_directory.h"
#include "set_files/big_file_source.h"

// One set being read. Set up by set_find; every set_* call takes it.
struct set_reader {
    // The big files found.
    std::vector<set_big_file> files;
    int beyond_gap = -1;
    int not_big_file = -1, not_big_file_code = 0;
    // Their directory, held from the first found on: every big file is
    // opened through it.
    host_held_dir directory;

    // The walk over them: one stream, from the start of NAME.000.
    big_file_source source;
    set_cursor cursor;
    // On the heap, not in the struct: a command's reader lives on the main
    // thread's stack, which past the room the system maps for it at the
    // start can only grow while the address space has room, and otherwise
    // ends the process (SIGSEGV) where running out of memory should be a
    // message.
    std::unique_ptr<char[]> stream_buffer;
};

// The walk's buffer.
constexpr size_t SET_STREAM_BUFFER = 65536;

enum set_find_result {
    SET_FOUND,
    SET_BAD_NAME,     // no base name, or a level the host layer cannot reach
    SET_MISSING,      // big file *missing of the set is not there
    SET_CANNOT_TELL,  // whether big file *missing is there cannot be told: its test failed
    SET_CANNOT_LIST,  // big file *missing is not to be seen, and NAME's directory cannot be read
    // What stands at the name of big file *missing (not NAME.000, which
    // is opened to say what it is) is no file, links followed, but a
    // directory (*code EISDIR), a device, a FIFO or a socket
    // (HOST_ERROR_NOT_REGULAR), which never is a big file.
    SET_NOT_BIG_FILE,
};

// Finds NAME.000, NAME.001, ... (matched without regard to case, as the
// unpacking run matches them): exactly `count` of them, or with a count of
// 0 as many as exist without a gap. NAME may hold a host directory. Unless
// SET_FOUND, *missing is the big file it stopped at and *code the host
// layer's errno-like code of the failed call (ENOENT for SET_MISSING). The
// set is found and read through `tree`. A link that leads to nothing is a
// big file that is missing (NAME.000: one that cannot be looked up).
set_find_result set_find(set_reader *set, dos_tree *tree, const char *name, int count, int *missing, int *code);

int set_count(const set_reader *set);
// The big file's name as the user would write it: NAME's directory and the
// spelling found on disk.
const std::string &set_display_name(const set_reader *set, int index);
// The found spelling alone (no directory).
const std::string &set_file_name(const set_reader *set, int index);
uint64_t set_size(const set_reader *set, int index);
uint64_t set_total_size(const set_reader *set);
// Which of the set's big files the host file is, by whatever name; -1 when
// it is none of them.
int set_holding(const set_reader *set, uint64_t device, uint64_t inode);
// Without a count: the first big file of that name that lies beyond the
// gap, which the set does not include; -1 when there is none.
int set_beyond_gap(const set_reader *set);
// Without a count: where the set would go on, the name that is no big file
// (as SET_NOT_BIG_FILE tells it, with its code in *code); -1 when what
// ends the set is a missing name.
int set_not_big_file(const set_reader *set, int *code);

// Reading, from the start of NAME.000, through set->cursor. The big files
// are reached through their held directory, so the current directory may
// change between set_find and set_start.
bool set_start(set_reader *set);  // false: NAME.000 could not be opened
void set_close(set_reader *set);
// Makes `files` read the set's big files at offsets, as each decoding
// thread reads entries' data through a source of its own; the set outlives
// it.
void set_source_at_offsets(big_file_source *files, const set_reader *set);


// Bytes of the set read so far (entry fields aside), for progress.
uint64_t set_bytes_done(const set_reader *set);
