// Whether an entry's decoded data is the bytes of a file: compare's test,
// and the test of whatever must tell a file that changed from one that did
// not. The file is read alongside the decoder, and the decoding stops at
// the first byte that differs.
#pragma once
#include <cstdint>

#include "bigfile/read/entry_decode.h"

struct host_file;

enum entry_match {
    ENTRY_SAME,        // decoded whole, and the file holds those bytes and no more
    ENTRY_DIFFERS,     // a byte differs, or one of the two is longer
    ENTRY_UNDECODED,   // the data could not be read or decoded before a difference
    ENTRY_FILE_FAILED  // a read of the file failed
};

enum entry_shorter { SHORTER_NEITHER, SHORTER_FILE, SHORTER_DATA };

struct entry_comparison {
    entry_match match;
    // ENTRY_DIFFERS: the offset of the first byte that differs, or the
    // length of the shorter of the two when the other goes on.
    uint64_t differs_at;
    entry_outcome outcome;    // the decoder's (sink_failed: it was stopped)
    entry_read_result read;   // with entry_compare_at: whether the set delivered the data
    int file_error;           // ENTRY_FILE_FAILED: the system's reason
    // ENTRY_DIFFERS: which of the two ends at differs_at, the other going
    // on; neither when a byte differs there.
    entry_shorter shorter;
};

// The decoder's sink that compares what it is given with the next bytes of
// a file open for reading, from its start. Give its compare_sink to a
// decode_entry_* call, then entry_compare_finish.
struct file_compare_sink {
    host_file *file;
    char *buffer;        // for the file's bytes, of buffer_size
    size_t buffer_size;
    uint64_t compared = 0;  // bytes found equal so far
    bool differs = false;
    uint64_t differs_at = 0;
    bool file_ended = false;  // what differs is that the file ends there
    int file_error = 0;  // a read failed (EIO when it told no reason)
};
bool compare_sink(void *ctx, const char *data, size_t size);
// The verdict once the decoder is done: a file that goes on past the
// decoded data differs; `read` as the decode call left it (SET_DATA_OK
// when the data was in memory).
entry_comparison entry_compare_finish(file_compare_sink *sink, const entry_outcome &outcome,
                                      const entry_read_result &read);

// Decodes the entry at `at` through `source` (whose `output` buffer holds
// the file's bytes meanwhile) and compares it with `file`, open for
// reading at its start. Nothing is allocated.
entry_comparison entry_compare_at(entry_source *source, const entry_location &at, host_file *file);
