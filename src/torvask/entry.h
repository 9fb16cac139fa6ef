// From a staged entry, through the decoder, to its destination file.
#pragma once

// Decodes the staged entry (the temporary working file, closed) into its
// destination; returns only on success.
void decode_entry(const char *destination_path);
