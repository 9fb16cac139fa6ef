// One entry's data through the decoder, read straight from the big files,
// and the words for what can go wrong with an entry.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "set/layout.h"

struct set_reader;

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
// Why the decoder or the sink failed, for a message: "" when neither did.
std::string decoder_failure(const entry_outcome &outcome);

// True when the entry's bytes were all there and the decoder ended well.
bool entry_good(const set_reader *set, const entry_outcome &outcome);
// Why an entry failed, for a message: "" when it did not.
std::string entry_failure(const set_reader *set, const entry_outcome &outcome);

// "binary"/"ascii" and the dictionary size; null/0 when the byte is not valid.
const char *coding_name(int coding_byte);
unsigned dictionary_size(int dictionary_byte);
