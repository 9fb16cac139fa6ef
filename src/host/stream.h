// The host layer's stream, shared by the files that open and use it.
#pragma once
#include <cstdint>
#include <cstdio>

#include "host/host.h"

struct host_file {
    FILE *stream;
    bool failed;         // a switched failure, which stdio's own flags do not show
    bool cut_at_close;   // the file ends where the writing ended
    host_identity id;    // the file it reads or writes
    long long size_at_open = 0;  // what a cut at close may have to take off
    long long written = 0;       // bytes written through host_write
    long long left = -1;         // bytes left to read, when known
    // Where it is, counted here from the start it was opened at (-1: ask
    // the stream): the C library asks the system where a file it has read
    // without seeking is, at every tell.
    long long position = 0;
    // The descriptor under the stream where the platform keeps one apart
    // from the C library's (POSIX; -1 on Windows, which asks the stream).
    intptr_t native = -1;
};

