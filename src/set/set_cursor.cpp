#include "set/set_cursor.h"

part_opened set_cursor_open(set_cursor *c, int index, uint64_t offset) {
    c->at = source_open(&c->source, index, offset);
    c->current = index;
    c->data_in_current = 0;
    if (c->at == PART_FAILED) c->error = source_error(&c->source);
    return c->at;
}

void set_cursor_close(set_cursor *c) {
    if (c->source.calls) source_close(&c->source);
    if (c->at == PART_OPENED) c->at = PART_FAILED;
}

set_entry_result set_read_entry(set_cursor *c, const char *table, int16_t count, layout_entry *entry,
                                layout_result *why) {
    for (;;) {
        if (c->at == PART_NONE) return SET_ENTRY_END;
        if (c->at == PART_FAILED) return SET_ENTRY_OPEN_FAILED;
        layout_result r = layout_read_entry(&c->source, table, count, entry);
        if (r == LAYOUT_OK) return SET_ENTRY_OK;
        if (r != LAYOUT_END) {
            *why = r;
            return SET_ENTRY_BAD;
        }
        set_cursor_open(c, c->current + 1, 0);
    }
}

const char *set_entry_result_words(set_entry_result result) {
    switch (result) {
    case SET_ENTRY_OK:
    case SET_ENTRY_END:
    case SET_ENTRY_BAD: return "";
    case SET_ENTRY_OPEN_FAILED: return "cannot open";
    }
    return "";
}

void set_data_begin(set_cursor *c, int32_t length) {
    c->data_left = length < 0 ? 0 : length;
    c->data_state = SET_DATA_OK;
    c->data_first = -1;
    c->data_failed = -1;
}

void set_data_begin_at(set_cursor *c, int big_file, uint64_t offset, int32_t length) {
    set_data_begin(c, length);
    if (c->data_left > 0) set_cursor_open(c, big_file, offset);
}

// The rule of entry data: it runs on from wherever a big file ends into the
// next one, empty ones passed through, up to the entry's length. One read
// (into `buffer`) or pass (without one) of the source at most; at the end of
// a big file the next one is opened.
static uint64_t data_step(set_cursor *c, void *buffer, uint64_t size) {
    if (c->data_left <= 0 || c->data_state != SET_DATA_OK || size == 0) return 0;
    if (c->at != PART_OPENED) {
        bool exhausted = c->at == PART_NONE;
        c->data_failed = exhausted ? c->current - 1 : c->current;
        c->data_state = exhausted ? SET_DATA_RAN_OUT : SET_DATA_OPEN_FAILED;
        return 0;
    }
    uint64_t want = size < (uint64_t)c->data_left ? size : (uint64_t)c->data_left;
    bool failed = false;
    uint64_t n;
    if (buffer) {
        n = source_read(&c->source, buffer, (size_t)want);
        failed = n < want && source_failed(&c->source);
    } else {
        n = source_skip(&c->source, want, &failed);
    }
    if (n > 0 && c->data_first < 0) c->data_first = c->current;
    c->data_left -= (int64_t)n;
    c->data_in_current += n;
    if (n == want) return n;
    int here = c->current;
    if (failed) {
        c->data_failed = here;
        c->data_state = SET_DATA_READ_ERROR;
        c->error = source_error(&c->source);
        return n;
    }
    // The end of this big file: the data runs on into the next one.
    part_opened next = set_cursor_open(c, here + 1, 0);
    if (next == PART_NONE) {
        c->data_failed = here;
        c->data_state = SET_DATA_RAN_OUT;
    } else if (next == PART_FAILED) {
        c->data_failed = c->current;
        c->data_state = SET_DATA_OPEN_FAILED;
    }
    return n;
}

size_t set_data_read_some(set_cursor *c, void *buffer, size_t size) { return (size_t)data_step(c, buffer, size); }

size_t set_data_read(set_cursor *c, void *buffer, size_t size) {
    unsigned char *out = static_cast<unsigned char *>(buffer);
    size_t got = 0;
    while (got < size && c->data_left > 0 && c->data_state == SET_DATA_OK)
        got += (size_t)data_step(c, out + got, size - got);
    return got;
}

void set_data_skip(set_cursor *c) {
    // Passed over by seeking: a worker may read the bytes itself, and an
    // entry not taken is never read.
    while (c->data_left > 0 && c->data_state == SET_DATA_OK) data_step(c, nullptr, (uint64_t)c->data_left);
}

void set_data_position(const set_cursor *c, int *big_file, uint64_t *offset) {
    *big_file = c->current;
    *offset = c->at == PART_OPENED ? source_position(&c->source) : 0;
}

const char *set_data_state_words(set_data_state state) {
    switch (state) {
    case SET_DATA_OK: return "";
    case SET_DATA_RAN_OUT: return "data runs past the end of the last big file,";
    case SET_DATA_READ_ERROR: return "read error in";
    case SET_DATA_OPEN_FAILED: return "could not open";
    }
    return "";
}
