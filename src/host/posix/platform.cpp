#include "host/platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/fault.h"
#include "host/host.h"
#include "host/same_file.h"
#include "host/stream.h"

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

bool host_cut_stream(host_file *f, long long size) {
    return fflush(f->stream) == 0 && ftruncate((int)f->native, (off_t)size) == 0;
}

std::string host_dos_bytes(host_dos_names, const char *dos_path) { return dos_path; }  // a name's bytes are the name

// The file system tells every byte apart; the mapping matches ASCII case.
host_name_folding host_file_system_folding() { return HOST_FOLD_ASCII; }

bool host_system_error_text(int, std::string *) { return false; }  // errno says it all

void host_wait_for_the_end() {
    // pause returns after a handled signal, hence the loop.
    for (;;) pause();
}

long long host_stream_tell(FILE *stream) { return (long long)ftello(stream); }

bool host_stream_skip(FILE *stream, long long size) { return fseeko(stream, (off_t)size, SEEK_CUR) == 0; }

// Standard input or output as it is, a file, a pipe or a terminal.
static host_file *standard_stream(host_file *held, FILE *stream) {
    struct stat st;
    if (host_call("open", "-") || fstat(fileno(stream), &st) != 0) return nullptr;
    *held = host_file{stream, false, false, {(uint64_t)st.st_dev, (uint64_t)st.st_ino}};
    held->native = fileno(stream);
    return held;
}

host_file *host_standard_output() {
    static host_file out;  // the process's one standard output
    return standard_stream(&out, stdout);
}

host_file *host_standard_input() {
    static host_file in;  // the process's one standard input
    return standard_stream(&in, stdin);
}
