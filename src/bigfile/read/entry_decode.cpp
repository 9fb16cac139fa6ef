#include "bigfile/read/entry_decode.h"

#include <cstring>
#include <string>

#include "set_files/set_reader.h"
#include "dcl/explode.h"
#include "bigfile/failure.h"

// One entry on its way through the decoder: the callbacks' context.
struct entry_decoding {
    set_cursor *cursor;     // read straight from it when set, else from `buffer`
    entry_source *source;   // when set, `buffer` is refilled from its cursor
    const char *buffer;
    size_t buffer_left;
    entry_sink_fn sink;
    void *sink_ctx;
    uint64_t enough;        // output after which no more is read; 0: all
    entry_outcome outcome;
    char work_area[DCL_WORK_AREA_SIZE];
};

static unsigned read_data(char *buffer, unsigned short *size, void *ctx) {
    entry_decoding *d = static_cast<entry_decoding *>(ctx);
    entry_outcome &outcome = d->outcome;
    if (d->enough && outcome.decoded >= d->enough) return 0;  // the input ends for it here
    size_t n;
    if (d->cursor) {
        n = set_data_read(d->cursor, buffer, *size);
    } else {
        if (d->source && d->buffer_left == 0) {
            // As far as the data goes: the decoder takes a short read for
            // its end.
            d->buffer_left = set_data_read(&d->source->cursor, d->source->buffer, sizeof d->source->buffer);
            d->buffer = d->source->buffer;
        }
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

// Runs the decoder over what it reads from: a cursor, a source's cursor
// through its buffer, or `data` alone.
static entry_outcome decode_from(set_cursor *cursor, entry_source *source, const char *data, size_t size,
                                 entry_sink_fn sink, void *sink_ctx, uint64_t enough = 0) {
    // Nothing here recurses, so the work area can live on the stack.
    entry_decoding d;
    d.cursor = cursor;
    d.source = source;
    d.buffer = data;
    d.buffer_left = size;
    d.sink = sink;
    d.sink_ctx = sink_ctx;
    d.enough = enough;
    d.outcome = entry_outcome{DCL_OK, 0, -1, -1, -1, false};
    d.outcome.decoder_result = dcl_explode(read_data, write_data, d.work_area, &d);
    return d.outcome;
}

entry_outcome decode_entry_data(set_reader *set, int32_t length, entry_sink_fn sink, void *sink_ctx) {
    set_data_begin(&set->cursor, length);
    entry_outcome outcome = decode_from(&set->cursor, nullptr, nullptr, 0, sink, sink_ctx);
    set_data_skip(&set->cursor);
    outcome.first_big_file = set_data_first_big_file(&set->cursor);
    return outcome;
}

entry_outcome decode_entry_buffer(const char *data, size_t size, entry_sink_fn sink, void *sink_ctx) {
    return decode_from(nullptr, nullptr, data, size, sink, sink_ctx);
}

entry_outcome decode_entry_at(entry_source *source, const entry_location &at, entry_sink_fn sink, void *sink_ctx,
                              entry_read_result *read) {
    return decode_entry_start_at(source, at, 0, sink, sink_ctx, read);
}

entry_outcome decode_entry_start_at(entry_source *source, const entry_location &at, uint64_t enough,
                                    entry_sink_fn sink, void *sink_ctx, entry_read_result *read) {
    set_data_begin_at(&source->cursor, at.big_file, at.offset, (int32_t)at.length);
    entry_outcome outcome = decode_from(nullptr, source, nullptr, 0, sink, sink_ctx, enough);
    // Bytes after the end of the stream are left unread: the walk has
    // passed over them already.
    *read = entry_read_result{set_data_status(&source->cursor), set_data_failed_big_file(&source->cursor),
                              source->cursor.error};
    return outcome;
}

// "read error in S.001: Input/output error": what stopped the data, where,
// and why when a call of the host failed (data that runs out is no call's
// fault).
static std::string data_words(const set_reader *set, set_data_state state, int big_file, int error) {
    if (state == SET_DATA_OK) return "";
    int code = state == SET_DATA_RAN_OUT ? 0 : error;
    return failure_words(failure{set_data_state_words(state), set_display_name(set, big_file), code});
}

std::string entry_read_failure(const set_reader *set, const entry_read_result &read) {
    return data_words(set, read.state, read.big_file, read.error);
}

std::string set_data_words(const set_reader *set) {
    const set_cursor &c = set->cursor;
    return data_words(set, c.data_state, c.data_failed, c.error);
}

void entry_source_setup(entry_source *source, const set_reader *set) {
    set_source_at_offsets(&source->files, set);
    source->cursor.source = big_file_source_of(&source->files);
}

void entry_source_close(entry_source *source) { set_cursor_close(&source->cursor); }

std::string decoder_failure(const entry_outcome &o) {
    if (o.decoder_result != DCL_OK) return dcl_result_words(static_cast<dcl_result>(o.decoder_result));
    if (o.sink_failed) return "write error";
    return "";
}

bool entry_good(const set_reader *set, const entry_outcome &o) {
    return set_data_status(&set->cursor) == SET_DATA_OK && o.decoder_result == DCL_OK && !o.sink_failed;
}

std::string entry_failure(const set_reader *set, const entry_outcome &o) {
    if (set_data_status(&set->cursor) != SET_DATA_OK) return set_data_words(set);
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
