// One entry's data through the decoder, read straight from the big files,
// and the words for what can go wrong with an entry.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "set/layout.h"
#include "set/set_cursor.h"
#include "set_files/big_file_source.h"
#include "set_files/set_reader.h"

// Takes decoded bytes; false when they could not be stored.
typedef bool (*entry_sink_fn)(void *ctx, const char *data, size_t size);

struct entry_outcome {
    int decoder_result;     // DCL_OK or the decoder's failure
    uint64_t decoded;       // bytes the decoder produced
    int coding_byte;        // the stream's first two bytes, -1 if absent
    int dictionary_byte;
    int first_big_file;     // where the data starts; -1 when none was read
    bool sink_failed;
};

// Decodes the entry of `length` bytes whose fields were just read from
// `set`, handing the output to `sink` with `sink_ctx` (null: to nowhere),
// then drops whatever data the decoder left, so that the set stands at the
// next entry.
entry_outcome decode_entry_data(set_reader *set, int32_t length, entry_sink_fn sink, void *sink_ctx);

// Decodes an entry's data read whole into memory already, as
// decode_entry_data would from the set; first_big_file is left at -1 for
// the caller, who read it.
entry_outcome decode_entry_buffer(const char *data, size_t size, entry_sink_fn sink, void *sink_ctx);
// Where an entry's data lies, found by the walk: read again by whichever
// thread decodes the entry.
struct entry_location {
    int big_file;     // where the data begins (it may begin at that big file's end)
    uint64_t offset;  // in it
    uint32_t length;
};

// The entry data one thread reads at offsets from the big files (the one
// it reads held open) through a cursor of its own, and fixed buffers: for
// what is read, and for the stream the decoded data goes to.
struct entry_source {
    big_file_source files;
    set_cursor cursor;
    char buffer[65536];
    char output[65536];
};
// Makes the source read the big files of `set`, which outlives it.
void entry_source_setup(entry_source *source, const set_reader *set);

// Why the data of an entry could not be read: SET_DATA_OK when it could.
struct entry_read_result {
    set_data_state state;
    int big_file;  // where it failed
    int error;     // the system's reason, when a call failed
};

// Decodes the entry's data from its big files as decode_entry_buffer
// decodes a buffer, the outcome of what could be read; *read says whether
// all of it could. Nothing is allocated: a worker may run it where memory
// is short.
entry_outcome decode_entry_at(entry_source *source, const entry_location &at, entry_sink_fn sink, void *sink_ctx,
                              entry_read_result *read);
// The same for a reader that wants only the entry's first bytes: once
// `enough` of them have come out, the decoder is given no more of the data,
// so that it stops soon after. When the outcome's `decoded` reaches
// `enough`, its decoder_result says nothing of the entry.
entry_outcome decode_entry_start_at(entry_source *source, const entry_location &at, uint64_t enough,
                                    entry_sink_fn sink, void *sink_ctx, entry_read_result *read);
// Why the data could not be read, for a message: "" when it could.
std::string entry_read_failure(const set_reader *set, const entry_read_result &read);
// Why the set's walk could not deliver the data of the entry it is at:
// "" while it could.
std::string set_data_words(const set_reader *set);
void entry_source_close(entry_source *source);

// Why the decoder or the sink failed, for a message: "" when neither did.
std::string decoder_failure(const entry_outcome &outcome);

// True when the entry's bytes were all there and the decoder ended well.
bool entry_good(const set_reader *set, const entry_outcome &outcome);
// Why an entry failed, for a message: "" when it did not.
std::string entry_failure(const set_reader *set, const entry_outcome &outcome);

// "binary"/"ascii" and the dictionary size; null/0 when the byte is not valid.
const char *coding_name(int coding_byte);
unsigned dictionary_size(int dictionary_byte);
