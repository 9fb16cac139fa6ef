// The big files as files: their names, opening them one after another,
// staging an entry's bytes across their boundaries, and deleting them once
// the whole set has been unpacked.
#pragma once
#include <cstdint>

struct host_file;
struct host_written;

// Notes which files the set's big files are, and opens NAME.000, buffered
// on working block 0; returns only on success.
void open_big_file_set();

// Ends the run with the message for a big file that would not open, the
// cursor's current one.
[[noreturn]] void big_file_open_failed();

// Copies exactly `length` bytes from the big files into the temporary
// stream, moving to later big files as needed; returns only on success.
void stage_entry(host_file *temporary, int32_t length, const char *destination_path);

// True when a DOS path names a big file of the set (NAME.000 up to the
// count), levels compared as the host matches them: without regard to ASCII
// case, with "." and empty levels and a leading drive or root left out.
// Writing there would destroy the set, read or not.
bool names_big_file_of_set(const char *dos_path);

// Creates a destination that is none of the set's big files by name, nor by
// identity, whatever path or link reaches it (nor the temporary working
// file); null when it is one or cannot be created. *written tells where it
// lies, for the stop signals' handler.
host_file *create_outside_set(const char *dos_path, host_written *written);

// Deletes every big file that was opened, in order; called only once the
// whole set has been unpacked, so a failed run leaves the set as it was.
void delete_read_big_files();
