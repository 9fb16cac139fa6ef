/*
 * Serves a set's big files through a table of calls, in one of two modes fixed by at_offsets: a
 * buffered stream with its own position, or a reader whose next offset is kept here. An open must
 * succeed before bytes are read, skipped or asked for their position, since those calls use the
 * stream or reader it left behind. Failures leave their errno in the shared state, where the error
 * call finds it.
 */
#include "set_files/big_file_source.h"

#include <cerrno>

#include "host/held_directory.h"
#include "host/host.h"
#include "host/host_tree.h"

// The found list wins when both are given, as it does when a stream is opened.
static int count_of(const big_file_source *s) {
    return s->found ? (int)s->found->size() : (int)s->dos_names.size();
}

static void close_stream(big_file_source *s) {
    if (s->stream) host_close(s->stream);  // read only: the result says nothing
    s->stream = nullptr;
}

static void close_reader(big_file_source *s) {
    host_close_reader(s->reader);
    s->reader = nullptr;
    s->index = -1;
}

static part_opened failed_open(big_file_source *s, int error) {
    s->error = error;
    return PART_FAILED;
}

static part_opened open_stream(big_file_source *s, int index, uint64_t offset) {
    close_stream(s);
    s->index = index;
    // Running past the last big file is the normal end and not an error: with three big files,
    // index 3 gives PART_NONE and leaves error untouched.
    if (index >= count_of(s)) return PART_NONE;
    // Found big files are reached through their held directory, so the
    // current directory may have changed since.
    std::string opened;
    host_file *f;
    if (s->found) {
        opened = (*s->found)[(size_t)index].name;
        f = host_open_held(s->directory, opened.c_str());
    } else {
        f = host_open_dos(s->tree, s->dos_names[(size_t)index].c_str(), "rb", &opened);
    }
    if (!f) return failed_open(s, errno);
    if (s->opened) s->opened(s->opened_ctx, f, opened);
    // The buffer is set before the seek, because a C stream accepts one only before any other
    // operation on it.
    if (host_setvbuf(f, s->buffer, s->buffer_size) != 0) {
        // Saved first, since closing the stream may overwrite errno.
        int error = errno;
        host_close(f);
        s->buffer_refused = true;
        return failed_open(s, error);
    }
    if (offset > 0 && host_seek(f, offset) != 0) {
        int error = errno;
        host_close(f);
        return failed_open(s, error);
    }
    s->stream = f;
    return PART_OPENED;
}

static part_opened open_at(big_file_source *s, int index, uint64_t offset) {
    if (index >= count_of(s)) return PART_NONE;
    // Entries that follow one another in the same big file share its reader, and only the offset
    // changes. A failed open leaves index at -1 and no reader, so the next call tries again.
    if (s->index != index || !s->reader) {
        close_reader(s);
        const set_big_file &f = (*s->found)[(size_t)index];
        host_identity id{f.device, f.inode};
        s->reader = host_open_reader_held(s->directory, f.name.c_str(), &id);
        if (!s->reader) return failed_open(s, errno);
        s->index = index;
    }
    s->offset = offset;
    return PART_OPENED;
}

static part_opened source_open_call(void *ctx, int index, uint64_t offset) {
    big_file_source *s = static_cast<big_file_source *>(ctx);
    // The flags describe the latest open or read, while error keeps the last failure's errno until
    // another replaces it.
    s->read_failed = false;
    s->buffer_refused = false;
    return s->at_offsets ? open_at(s, index, offset) : open_stream(s, index, offset);
}

static size_t source_read_call(void *ctx, void *buffer, size_t size) {
    big_file_source *s = static_cast<big_file_source *>(ctx);
    if (!s->at_offsets) {
        size_t n = host_read(buffer, size, s->stream);
        // A short count at the end of the file is no failure: the cursor then goes on to the next
        // big file.
        s->read_failed = n < size && !host_eof(s->stream);
        if (s->read_failed) s->error = errno;
        return n;
    }
    size_t n = host_read_at(s->reader, s->offset, buffer, size);
    s->offset += n;
    s->read_failed = host_reader_failed(s->reader);
    if (s->read_failed) s->error = errno;
    // A reader that failed stays failed: the next entry opens the file anew.
    if (s->read_failed) close_reader(s);
    return n;
}

static bool source_failed_call(void *ctx) { return static_cast<big_file_source *>(ctx)->read_failed; }

static uint64_t source_skip_call(void *ctx, uint64_t size, bool *failed) {
    big_file_source *s = static_cast<big_file_source *>(ctx);
    if (!s->at_offsets) {
        uint64_t n = host_skip(s->stream, size, failed);
        if (*failed) s->error = errno;
        return n;
    }
    uint64_t end = (*s->found)[(size_t)s->index].size;
    // Stops at the size recorded when the file was found, without touching the host. With a size
    // of 100 and the offset at 90, a skip of 30 returns 10, and the short count tells the cursor
    // that this big file has ended. An offset at or past the end gives 0 instead of wrapping.
    uint64_t n = s->offset < end ? end - s->offset : 0;
    if (size < n) n = size;
    s->offset += n;
    return n;
}

static uint64_t source_position_call(void *ctx) {
    big_file_source *s = static_cast<big_file_source *>(ctx);
    return s->at_offsets ? s->offset : host_position(s->stream);
}

static void source_close_call(void *ctx) {
    big_file_source *s = static_cast<big_file_source *>(ctx);
    close_stream(s);
    close_reader(s);
}

static int source_error_call(void *ctx) { return static_cast<big_file_source *>(ctx)->error; }

// Matched to the fields of byte_source_calls by position, so the order here must follow that
// struct.
static const byte_source_calls big_file_calls = {source_open_call,     source_read_call,  source_failed_call,
                                                 source_skip_call,     source_position_call, source_close_call,
                                                 source_error_call};

byte_source big_file_source_of(big_file_source *files) { return byte_source{&big_file_calls, files}; }
