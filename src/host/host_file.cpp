// Reading and writing streams, each call counted by the failure switch.
#include <cstdint>
#include <cstdio>

#include "host/fault.h"
#include "host/platform.h"
#include "host/stream.h"

static long long tell(const host_file *f) { return f->position >= 0 ? f->position : host_stream_tell(f->stream); }

int host_setvbuf(host_file *f, char *buffer, size_t size) {
    if (host_call("setvbuf", "")) return -1;
    return setvbuf(f->stream, buffer, _IOFBF, size) == 0 ? 0 : -1;
}

size_t host_read(void *buffer, size_t size, host_file *f) {
    if (host_call("read", "")) {
        f->failed = true;
        return 0;
    }
    // Asking for no more than is left spares the read that would only
    // find the end.
    if (f->left >= 0 && (long long)size > f->left) size = (size_t)f->left;
    if (size == 0) return 0;
    size_t n = fread(buffer, 1, size, f->stream);
    if (f->left >= 0) f->left -= (long long)n;
    if (f->position >= 0) f->position += (long long)n;
    return n;
}

size_t host_write(const void *buffer, size_t size, host_file *f) {
    if (host_call("write", "")) {
        f->failed = true;
        return 0;
    }
    size_t n = fwrite(buffer, 1, size, f->stream);
    f->written += (long long)n;
    if (f->position >= 0) f->position += (long long)n;
    return n;
}

int host_seek(host_file *f, uint64_t offset) {
    if (host_call("seek", "")) {
        f->failed = true;
        return -1;
    }
    long long at = tell(f);
    if (at < 0 || offset > (uint64_t)INT64_MAX || !host_stream_skip(f->stream, (long long)offset - at)) {
        f->position = -1;
        return -1;
    }
    f->position = (long long)offset;
    if (f->left >= 0) f->left = (long long)offset < f->size_at_open ? f->size_at_open - (long long)offset : 0;
    return 0;
}

int host_flush(host_file *f) {
    if (host_call("flush", "")) return -1;
    return fflush(f->stream) == 0 ? 0 : -1;
}

int host_close(host_file *f) {
    bool fail = host_call("close", "");
    // The reason told is the first failure's, or the one the caller holds
    // when nothing here fails (a close after a failed call): the calls that
    // follow may set errno whether they fail or not, and a sanitizer's
    // fclose asks a stream of our own for a descriptor it does not have.
    int reason = errno;
    int r = 0;
    // The writing started at the file's start, so it ends at the count
    // written; only a file that was longer needs cutting.
    if (f->cut_at_close) {
        if (fflush(f->stream) != 0) r = -1;
        else if (f->written < f->size_at_open && !host_cut_stream(f, f->written)) r = -1;
        if (r != 0 && !fail) reason = errno;
    }
    if (fclose(f->stream) != 0 && r == 0 && !fail) {
        r = -1;
        reason = errno;
    }
    delete f;
    errno = reason;
    return (fail || r != 0) ? -1 : 0;
}

bool host_eof(const host_file *f) { return !f->failed && feof(f->stream) && !ferror(f->stream); }

uint64_t host_skip(host_file *f, uint64_t size, bool *failed) {
    if (host_call("seek", "")) {
        f->failed = true;
        *failed = true;
        return 0;
    }
    long long at = tell(f);
    if (at < 0) {
        *failed = true;
        return 0;
    }
    uint64_t end = f->size_at_open > 0 ? (uint64_t)f->size_at_open : 0;
    uint64_t left = (uint64_t)at < end ? end - (uint64_t)at : 0;
    uint64_t n = size < left ? size : left;
    // A short step is read over: the C library's seek asks the system to
    // set the position again even within what it has read ahead. Short of
    // the end only when the file shrank, which the next read meets, as it
    // would after a seek.
    char over[4096];
    bool skipped;
    if (n <= sizeof over) {
        size_t got = fread(over, 1, (size_t)n, f->stream);
        skipped = got == n || !ferror(f->stream);
        if (got != n) f->position = -1;
    } else {
        skipped = host_stream_skip(f->stream, (long long)n);
    }
    if (!skipped) {
        f->position = -1;
        *failed = true;
        return 0;
    }
    if (f->position >= 0) f->position += (long long)n;
    return n;
}

uint64_t host_position(const host_file *f) {
    long long at = tell(f);
    return at < 0 ? 0 : (uint64_t)at;
}
