// The temporary working file: its name, chosen once, and its opening.
#pragma once
struct host_file;

// Chooses the temporary name; prints the message and ends with status 1
// when no free name is left.
void choose_temporary_name();

// Opens the temporary working file ("wb" or "rb"), buffered on working block
// 1, and records it as the temporary stream; returns only on success.
host_file *open_temporary(const char *mode);

// Deletes the temporary working file; a failure is reported, and the run goes
// on.
void delete_temporary();
