#include "bigfile/read/entry_compare.h"

#include <cerrno>
#include <cstring>

#include "dcl/explode.h"
#include "host/host.h"

// Up to `size` bytes of the file; fewer at its end, or on a failure, which
// *error then tells.
static size_t read_file(file_compare_sink *s, char *into, size_t size) {
    size_t got = 0;
    while (got < size) {
        size_t n = host_read(into + got, size - got, s->file);
        got += n;
        if (n > 0) continue;
        // A read that failed without telling why is told as an I/O error,
        // as failed_call tells it: never a message without a reason.
        if (!host_eof(s->file)) s->file_error = errno ? errno : EIO;
        break;
    }
    return got;
}

bool compare_sink(void *ctx, const char *data, size_t size) {
    file_compare_sink *s = static_cast<file_compare_sink *>(ctx);
    while (size > 0) {
        size_t want = size < s->buffer_size ? size : s->buffer_size;
        errno = 0;
        size_t got = read_file(s, s->buffer, want);
        size_t same = 0;
        while (same < got && s->buffer[same] == data[same]) ++same;
        if (s->file_error && same == got) return false;
        if (same < want) {
            s->differs = true;
            s->differs_at = s->compared + same;
            s->file_ended = same == got;
            s->file_error = 0;  // what was read already differs
            return false;
        }
        s->compared += want;
        data += want;
        size -= want;
    }
    return true;
}

entry_comparison entry_compare_finish(file_compare_sink *s, const entry_outcome &outcome,
                                      const entry_read_result &read) {
    entry_comparison c{ENTRY_SAME, 0, outcome, read, 0, SHORTER_NEITHER};
    if (s->differs) {
        c.match = ENTRY_DIFFERS;
        c.differs_at = s->differs_at;
        if (s->file_ended) c.shorter = SHORTER_FILE;
        return c;
    }
    if (s->file_error) {
        c.match = ENTRY_FILE_FAILED;
        c.file_error = s->file_error;
        return c;
    }
    if (read.state != SET_DATA_OK || outcome.decoder_result != DCL_OK) {
        c.match = ENTRY_UNDECODED;
        return c;
    }
    // Decoded whole and equal so far: the file must end here too.
    char one;
    errno = 0;
    if (read_file(s, &one, 1) == 1) {
        c.match = ENTRY_DIFFERS;
        c.differs_at = s->compared;
        c.shorter = SHORTER_DATA;
    } else if (s->file_error) {
        c.match = ENTRY_FILE_FAILED;
        c.file_error = s->file_error;
    }
    return c;
}

entry_comparison entry_compare_at(entry_source *source, const entry_location &at, host_file *file) {
    file_compare_sink sink{file, source->output, sizeof source->output};
    entry_read_result read;
    entry_outcome outcome = decode_entry_at(source, at, compare_sink, &sink, &read);
    return entry_compare_finish(&sink, outcome, read);
}
