// The big files as files: names, opening, moving on, staging bytes across
// their boundaries, and deleting them once the whole set has been unpacked.
#pragma once
#include <cstdint>

struct host_file;

// Name of the current big file in DOS form: the base name and ".NNN". It
// still names the big file after that one has been closed.
extern char current_big_file_name[260];

// Sets the current name to the base name and ".000" (big file 0), and
// notes which files the set's big files are.
void start_big_file_set();

// Opens the named big file for reading, buffered on working block 0;
// returns only on success.
host_file *open_volume(const char *name);

// Closes the current big file and opens the next one: 0, or 1 when the set
// is exhausted (the reference then holds no stream).
int next_volume(host_file **current);

// Copies exactly `length` bytes from the big files into the temporary
// stream, moving to later big files as needed; returns only on success.
void stage_entry(host_file **current, host_file *temporary, int32_t length,
                 const char *destination_path);

// True when a DOS path names a big file of the set (NAME.000 up to the
// count), levels compared as the host matches them: without regard to ASCII
// case, with "." and empty levels and a leading drive or root left out.
// Writing there would destroy the set, read or not.
bool names_big_file_of_set(const char *dos_path);

// Creates a destination that is none of the set's big files by name, nor by
// identity, whatever path or link reaches it (nor the temporary working
// file); null when it is one or cannot be created.
host_file *create_outside_set(const char *dos_path);

// Deletes every big file that was opened, in order; called only once the
// whole set has been unpacked, so a failed run leaves the set as it was.
void delete_read_big_files();
