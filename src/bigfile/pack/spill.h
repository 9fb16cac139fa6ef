// Entry data too long to hold in memory while the entry's length is not yet
// known (it goes in front of the data): kept in a scratch file in the
// output directory, which no name reaches and which is gone when pack
// ends, however it ends. One file serves every entry in turn.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "bigfile/failure.h"

struct host_file;

struct pack_spill {
    std::string dir;             // a host path, "." for the current directory
    host_file *file = nullptr;   // made at the first byte spilled
    uint64_t size = 0;           // bytes of the current entry in it
    bool reused = false;         // an entry before has been handed back
    failure failed;              // why the last call failed
};

// Appends to the bytes of the current entry; false with s->failed.
bool spill_append(pack_spill *s, const uint8_t *data, size_t n);

// Hands the bytes of the current entry to `take` in order, in blocks, and
// empties the spill for the next entry. False with s->failed when they
// cannot be read back, or when `take` refused (its own message then).
bool spill_replay(pack_spill *s, bool (*take)(void *ctx, const uint8_t *data, size_t n), void *ctx);

// Closes the scratch file, which removes it.
void spill_close(pack_spill *s);
