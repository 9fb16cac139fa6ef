#include "bigfile/entry_decode.h"

#include <cstring>
#include <string>

#include "set/set_reader.h"
#include "host/host.h"
#include "dcl/explode.h"

// The data of one entry read at offsets: where the next byte lies.
struct located_data {
    entry_source *source;
    int big_file;
    uint64_t offset;
    uint64_t left;
    set_data_state state;
    int failed_big_file;
};

// One entry on its way through the decoder: the callbacks' context.
struct entry_decoding {
    set_reader *set;  // null: from `buffer`, or from `located` when set
    located_data *located;
    const char *buffer;
    size_t buffer_left;
    entry_sink_fn sink;
    void *sink_ctx;
    entry_outcome outcome;
    char work_area[DCL_WORK_AREA_SIZE];
};

// Fills the source's buffer from where the data goes on, across big
// files, as far as the data goes (the decoder takes a short read for the
// end); the bytes put there, fewer only at the end of the data or on a
// failure.
static size_t fill(located_data *l) {
    entry_source *src = l->source;
    const set_reader *set = src->set;
    size_t got = 0;
    while (l->left > 0 && got < sizeof src->buffer && l->state == SET_DATA_OK) {
        if (l->big_file >= set_count(set)) {
            l->state = SET_DATA_RAN_OUT;
            l->failed_big_file = set_count(set) - 1;
            break;
        }
        if (src->open_index != l->big_file) {
            host_close_reader(src->file);
            const set_big_file &f = set->files[(size_t)l->big_file];
            host_identity id{f.device, f.inode};
            src->file = host_open_reader(f.path.c_str(), &id);
            src->open_index = src->file ? l->big_file : -1;
            if (!src->file) {
                l->state = SET_DATA_OPEN_FAILED;
                l->failed_big_file = l->big_file;
                break;
            }
        }
        size_t room = sizeof src->buffer - got;
        size_t want = l->left < room ? (size_t)l->left : room;
        size_t n = host_read_at(src->file, l->offset, src->buffer + got, want);
        if (host_reader_failed(src->file)) {
            l->state = SET_DATA_READ_ERROR;
            l->failed_big_file = l->big_file;
            break;
        }
        got += n;
        l->offset += n;
        l->left -= n;
        if (n < want) {
            // The end of this big file: the data runs on into the next one.
            ++l->big_file;
            l->offset = 0;
        }
    }
    return got;
}

static unsigned read_data(char *buffer, unsigned short *size, void *ctx) {
    entry_decoding *d = static_cast<entry_decoding *>(ctx);
    entry_outcome &outcome = d->outcome;
    size_t n;
    if (d->set) {
        n = set_data_read(d->set, buffer, *size);
    } else {
        if (d->located && d->buffer_left == 0) {
            d->buffer_left = fill(d->located);
            d->buffer = d->located->source->buffer;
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

entry_outcome decode_entry_data(set_reader *set, int32_t length, entry_sink_fn sink, void *sink_ctx) {
    // Nothing here recurses, so the work area can live on the stack.
    entry_decoding d;
    d.set = set;
    d.located = nullptr;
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
    d.located = nullptr;
    d.buffer = data;
    d.buffer_left = size;
    d.sink = sink;
    d.sink_ctx = sink_ctx;
    d.outcome = entry_outcome{DCL_OK, 0, -1, -1, -1, false};
    d.outcome.decoder_result = dcl_explode(read_data, write_data, d.work_area, &d);
    return d.outcome;
}

entry_outcome decode_entry_at(entry_source *source, const entry_location &at, entry_sink_fn sink, void *sink_ctx,
                              entry_read_result *read) {
    located_data l{source, at.big_file, at.offset, at.length, SET_DATA_OK, -1};
    entry_decoding d;
    d.set = nullptr;
    d.located = &l;
    d.buffer = nullptr;
    d.buffer_left = 0;
    d.sink = sink;
    d.sink_ctx = sink_ctx;
    d.outcome = entry_outcome{DCL_OK, 0, -1, -1, -1, false};
    d.outcome.decoder_result = dcl_explode(read_data, write_data, d.work_area, &d);
    // Bytes after the end of the stream are left unread: the walk has
    // passed over them already.
    *read = entry_read_result{l.state, l.failed_big_file};
    return d.outcome;
}

std::string entry_read_failure(const set_reader *set, const entry_read_result &read) {
    return set_data_state_failure(set, read.state, read.big_file);
}

void entry_source_close(entry_source *source) {
    host_close_reader(source->file);
    source->file = nullptr;
    source->open_index = -1;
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
