// What explode and implode share: the input (a file the user names, or
// standard input), standard output, libdcl's read and write functions over
// them, and the end of a run in words and a status.
#pragma once
#include <cstdint>
#include <string>

#include "dcl.h"
#include "bigfile/failure.h"
#include "bigfile/options.h"

struct host_file;

struct raw_run {
    const char *command = "";  // "explode" or "implode"
    host_file *in = nullptr;
    bool in_is_file = false;  // a file of the user's, closed at the end
    std::string in_name;      // as messages name it
    host_file *out = nullptr;
    uint64_t read = 0;        // bytes taken from the input
    uint64_t written = 0;     // bytes handed to standard output
    failure read_failed, write_failed;  // what = "" while none did
};

// Opens the input the positional arguments name (none or "-": standard
// input) and standard output, refusing an input that is standard output's
// own file; 0, or the status after saying why.
int raw_open(raw_run *run, const parsed_options &opts);

// libdcl's functions over the run's input and output (the context is the
// run).
size_t raw_read(void *ctx, void *buf, size_t size);
int raw_write(void *ctx, const void *buf, size_t size);

// Closes the input, writes standard output out and says what went wrong:
// the failed call, or the stream's fault, and that what was written before
// it is not whole. Returns the status: 0 for DCL_OK, else 1.
int raw_finish(raw_run *run, dcl_result result);
