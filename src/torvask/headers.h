// The unpacking run's readers of the set's header and entry records: each
// failure of the layout readers becomes the run's message and ends the run.
#pragma once
#include <cstdint>

struct byte_source;

// Fills the directory table and the directory count from the header.
void read_directory_list(const byte_source *source);

// 0: an entry's fields were read from the big files and its destination
// path composed; 1: the last big file ended before the entry.
int read_entry_header(char *destination_path, int32_t *compressed_length);
