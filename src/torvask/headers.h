// The unpacking run's readers of the set's header and entry records: each
// failure of the layout readers becomes the run's message and ends the run.
#pragma once
#include <cstdint>

struct host_file;

// Fills the directory table and the directory count from the header.
void read_directory_list(host_file *stream);

// 0: an entry's fields were read and its destination path composed; 1: the
// big file ended before the entry.
int read_entry_header(char *destination_path, int32_t *compressed_length, host_file *stream);
