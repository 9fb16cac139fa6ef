// Reading and writing streams, each call counted by the failure switch.
#include <unistd.h>

#include <cstdio>

#include "host/fault.h"
#include "host/stream.h"

int host_setvbuf(host_file *f, char *buffer, size_t size) {
    if (host_call("setvbuf", "")) return -1;
    return setvbuf(f->stream, buffer, _IOFBF, size) == 0 ? 0 : -1;
}

size_t host_read(void *buffer, size_t size, host_file *f) {
    if (host_call("read", "")) {
        f->failed = true;
        return 0;
    }
    return fread(buffer, 1, size, f->stream);
}

size_t host_write(const void *buffer, size_t size, host_file *f) {
    if (host_call("write", "")) {
        f->failed = true;
        return 0;
    }
    return fwrite(buffer, 1, size, f->stream);
}

int host_flush(host_file *f) {
    if (host_call("flush", "")) return -1;
    return fflush(f->stream) == 0 ? 0 : -1;
}

int host_close(host_file *f) {
    bool fail = host_call("close", "");
    int r = 0;
    if (f->cut_at_close) {
        long end = fflush(f->stream) == 0 ? ftell(f->stream) : -1;
        if (end < 0 || ftruncate(fileno(f->stream), end) != 0) r = -1;
    }
    if (fclose(f->stream) != 0) r = -1;
    delete f;
    return (fail || r != 0) ? -1 : 0;
}

bool host_eof(const host_file *f) { return !f->failed && feof(f->stream) && !ferror(f->stream); }
