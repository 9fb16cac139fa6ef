// The run's state: working blocks, directory table, the open streams and
// the one way out on failure.
#pragma once
#include <cstdint>
#include <string>

#include "dcl/explode.h"
#include "set/layout_format.h"
#include "set/set_cursor.h"

struct dos_tree;
struct host_file;

constexpr unsigned WORKING_BLOCK_SIZE = 35256;
constexpr unsigned STREAM_BUFFER_SIZE = 32767;  // the largest signed 16-bit count
// Block 3 is the decoder's work area once staging is done.
static_assert(WORKING_BLOCK_SIZE >= DCL_WORK_AREA_SIZE, "a working block holds the decoder's work area");
static_assert(WORKING_BLOCK_SIZE >= STREAM_BUFFER_SIZE, "a working block holds a stream buffer");
constexpr int DIRECTORY_SLOTS = LAYOUT_MAX_DIRECTORIES;
constexpr int DIRECTORY_SLOT_SIZE = LAYOUT_DIRECTORY_NAME_CAPACITY;
constexpr int PATH_SIZE = LAYOUT_PATH_CAPACITY;

// Working blocks: 0 the big file's stream buffer, 1 the temporary working
// file's, 2 the destination file's, 3 staging transfers and then the
// decoder's work area.
extern char *working_block[4];
extern char *directory_table;  // DIRECTORY_SLOTS slots of DIRECTORY_SLOT_SIZE
extern int16_t directory_count;

extern char base_name[9];
extern int16_t number_of_big_files;
extern std::string temporary_name;

// The big files read, through the current one (see big_files.h), and the
// streams that may be open, at most one of each; null when closed.
extern set_cursor big_file_cursor;
extern host_file *temporary_stream;
extern host_file *destination_stream;

// What the run knows of the files below the current directory: every DOS
// path of the run is mapped and opened through it. Made by torvask_run for
// the run, reading names in code page 437.
extern dos_tree *run_tree;

inline char *directory_slot(int i) { return directory_table + i * DIRECTORY_SLOT_SIZE; }

// Writes out and closes a stream the run wrote (the temporary working file,
// a destination file), whose slot is none afterwards. A full disk may show
// only at the flush or the close: then "Error writing" with the destination
// path, and the run ends.
void close_written(host_file **slot, const char *destination_path);

// Closes each open stream once, deletes nothing, exits with status 1.
// The caller prints its message first.
[[noreturn]] void fatal_exit();
