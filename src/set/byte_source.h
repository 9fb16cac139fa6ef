// Where the set's readers take their bytes from: the big files of a set,
// each read from its start or from an offset, one after another. The
// readers know nothing else of them, so that the format is read the same
// from the host's files (src/set_files) and from memory (the tests).
#pragma once
#include <cstddef>
#include <cstdint>

enum part_opened {
    PART_OPENED,
    PART_NONE,    // the set has no big file of that index
    PART_FAILED,  // it could not be opened
};

struct byte_source_calls {
    // Makes big file `index` (from 0) the one read, `offset` bytes after its
    // start, letting go of the one read before.
    part_opened (*open)(void *ctx, int index, uint64_t offset);
    // Up to `size` bytes from where the big file is read, fewer at its end
    // or on a failure, which `failed` then tells.
    size_t (*read)(void *ctx, void *buffer, size_t size);
    // True when the last read fell short on a failure, not at the end.
    bool (*failed)(void *ctx);
    // Moves on by up to `size` bytes without reading them: the bytes passed
    // over, fewer only at the end; on a failure *failed is set and 0 returned.
    uint64_t (*skip)(void *ctx, uint64_t size, bool *failed);
    // Where the big file is read, in bytes from its start.
    uint64_t (*position)(void *ctx);
    // Lets go of the big file being read, if any.
    void (*close)(void *ctx);
    // Why the last open or read failed: the host's errno-like code, 0 when
    // the source tells none.
    int (*error)(void *ctx);
};

struct byte_source {
    const byte_source_calls *calls = nullptr;
    void *ctx = nullptr;
};

inline part_opened source_open(const byte_source *s, int index, uint64_t offset) {
    return s->calls->open(s->ctx, index, offset);
}
inline size_t source_read(const byte_source *s, void *buffer, size_t size) {
    return s->calls->read(s->ctx, buffer, size);
}
inline bool source_failed(const byte_source *s) { return s->calls->failed(s->ctx); }
inline uint64_t source_skip(const byte_source *s, uint64_t size, bool *failed) {
    return s->calls->skip(s->ctx, size, failed);
}
inline uint64_t source_position(const byte_source *s) { return s->calls->position(s->ctx); }
inline void source_close(const byte_source *s) { s->calls->close(s->ctx); }
inline int source_error(const byte_source *s) { return s->calls->error ? s->calls->error(s->ctx) : 0; }
