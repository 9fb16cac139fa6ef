// A buffer as the input of a stream call, and a buffer as its output: what
// the buffer calls of dcl.h are made of.
#pragma once
#include <cstddef>

struct memory_in {
    const unsigned char *at;
    size_t left;
};
// A dcl_read_func over a memory_in.
size_t read_memory(void *ctx, void *buf, size_t size);

struct memory_out {
    unsigned char *start;
    size_t room;     // bytes left after what was written
    size_t written;
    bool full;       // a write did not fit
};
// A dcl_write_func over a memory_out: writes what fits, and fails when not
// all of it did.
int write_memory(void *ctx, const void *buf, size_t size);
