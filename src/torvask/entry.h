// From a staged entry, through the decoder, to its destination file.
#pragma once
struct host_file;

// Creates or truncates the destination as a binary write stream buffered on
// working block 2; returns only on success.
host_file *open_destination(const char *path);

// The decoder's callbacks: one read request from the temporary working file,
// one write to the destination file.
unsigned decoder_read(char *buffer, unsigned short *count, void *ctx);
void decoder_write(char *buffer, unsigned short *count, void *ctx);

// Decodes the staged entry (the temporary working file, closed) into its
// destination; returns only on success.
void decode_entry(const char *destination_path);
