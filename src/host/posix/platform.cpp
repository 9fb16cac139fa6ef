/*
 * Small system services that bypass the failure switch: the trace file, plain name tests and
 * listings, and positions in stdio streams.
 */
#include "host/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/host.h"

int host_trace_open(const char *host_path) {
    // O_APPEND puts each write at the current end, so several writers do not overwrite one
    // another.
    return open(host_path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

void host_trace_append(int trace, const char *line, size_t size) {
    if (write(trace, line, size) < 0) {
        // the trace is a test aid; losing a line must not change the run
    }
}

bool host_entry_present(const std::string &host_path) {
    struct stat st;
    return lstat(host_path.c_str(), &st) == 0;
}

// Passes names unsorted, "." and ".." included; a directory that cannot be opened yields none.
void host_each_name(const std::string &dir, void (*add)(void *ctx, const char *name), void *ctx) {
    if (DIR *d = opendir(dir.c_str())) {
        while (struct dirent *e = readdir(d)) add(ctx, e->d_name);
        closedir(d);
    }
}

bool host_cut_stream(FILE *stream, long long size) {
    // Buffered bytes go out first, or a later flush could lengthen the file again.
    return fflush(stream) == 0 && ftruncate(fileno(stream), (off_t)size) == 0;
}

void host_read_dos_names(host_dos_names) {}  // a name's bytes are the name

std::string host_dos_bytes(const char *dos_path) { return dos_path; }

void host_wait_for_the_end() {
    // pause returns after a handled signal, hence the loop.
    for (;;) pause();
}

long long host_stream_tell(FILE *stream) { return (long long)ftello(stream); }

bool host_stream_skip(FILE *stream, long long size) { return fseeko(stream, (off_t)size, SEEK_CUR) == 0; }
