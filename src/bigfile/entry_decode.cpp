#include "bigfile/entry_decode.h"

#include <cstring>
#include <string>

#include "set/set_reader.h"
#include "dcl/explode.h"

// One entry on its way through the decoder: the callbacks' context.
struct entry_decoding {
    set_reader *set;  // null: from `buffer`
    const char *buffer;
    size_t buffer_left;
    entry_sink_fn sink;
    void *sink_ctx;
    entry_outcome outcome;
    char work_area[DCL_WORK_AREA_SIZE];
};

static unsigned read_data(char *buffer, unsigned short *size, void *ctx) {
    entry_decoding *d = static_cast<entry_decoding *>(ctx);
    entry_outcome &outcome = d->outcome;
    size_t n;
    if (d->set) {
        n = set_data_read(d->set, buffer, *size);
    } else {
        n = *size < d->buffer_left ? *size : d->buffer_left;
        if (n > 0) memcpy(buffer, d->buffer, n);  // an empty entry's buffer may be null
        d->buffer += n;
        d->buffer_left -= n;
    }
    // The first two bytes say the coding and the dictionary size.
    for (size_t i = 0; i < n && outcome.dictionary_byte < 0; ++i) {
        if (outcome.coding_byte < 0) outcome.coding_byte = (unsigned char)buffer[i];
        else outcome.dictionary_byte = (unsigned char)buffer[i];
    }
    return (unsigned)n;
}

static void write_data(char *buffer, unsigned short *size, void *ctx) {
    entry_decoding *d = static_cast<entry_decoding *>(ctx);
    d->outcome.decoded += *size;
    if (d->sink && !d->outcome.sink_failed && *size > 0 && !d->sink(d->sink_ctx, buffer, *size))
        d->outcome.sink_failed = true;
}

entry_outcome decode_entry_data(set_reader *set, int32_t length, entry_sink_fn sink, void *sink_ctx) {
    // Nothing here recurses, so the work area can live on the stack.
    entry_decoding d;
    d.set = set;
    d.buffer = nullptr;
    d.buffer_left = 0;
    d.sink = sink;
    d.sink_ctx = sink_ctx;
    d.outcome = entry_outcome{DCL_OK, 0, -1, -1, -1, false};
    set_data_begin(set, length);
    d.outcome.decoder_result = dcl_explode(read_data, write_data, d.work_area, &d);
    set_data_skip(set);
    d.outcome.first_big_file = set_data_first_big_file(set);
    return d.outcome;
}

entry_outcome decode_entry_buffer(const char *data, size_t size, entry_sink_fn sink, void *sink_ctx) {
    entry_decoding d;
    d.set = nullptr;
    d.buffer = data;
    d.buffer_left = size;
    d.sink = sink;
    d.sink_ctx = sink_ctx;
    d.outcome = entry_outcome{DCL_OK, 0, -1, -1, -1, false};
    d.outcome.decoder_result = dcl_explode(read_data, write_data, d.work_area, &d);
    return d.outcome;
}

std::string decoder_failure(const entry_outcome &o) {
    if (o.decoder_result != DCL_OK) return dcl_result_words(static_cast<dcl_result>(o.decoder_result));
    if (o.sink_failed) return "write error";
    return "";
}

bool entry_good(const set_reader *set, const entry_outcome &o) {
    return set_data_status(set) == SET_DATA_OK && o.decoder_result == DCL_OK && !o.sink_failed;
}

std::string entry_failure(const set_reader *set, const entry_outcome &o) {
    if (set_data_status(set) != SET_DATA_OK) return set_data_failure(set);
    return decoder_failure(o);
}

const char *coding_name(int coding_byte) {
    if (coding_byte == DCL_CODING_BINARY) return "binary";
    if (coding_byte == DCL_CODING_ASCII) return "ascii";
    return nullptr;
}

unsigned dictionary_size(int dictionary_byte) {
    return dictionary_byte >= int(DCL_DICT_BYTE_MIN) && dictionary_byte <= int(DCL_DICT_BYTE_MAX)
               ? dcl_dict_size(unsigned(dictionary_byte))
               : 0;
}
