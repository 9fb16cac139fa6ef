#include "torvask/temporary.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "torvask/state.h"
#include "host/dos_path.h"
#include "host/host.h"

// The temporary directory: TMP, then TMPDIR, when set and naming an existing
// path; else /tmp, the host's counterpart of the drive root; else ".".
static std::string temporary_directory() {
    for (const char *var : {"TMP", "TMPDIR"}) {
        const char *dir = getenv(var);
        if (dir && host_is_existing_path(dir)) return dir;
    }
    if (host_is_existing_path("/tmp")) return "/tmp";
    return ".";
}

void choose_temporary_name() {
    std::string dir = temporary_directory();
    char last = dir.empty() ? '\0' : dir.back();
    if (!dos_is_separator(last)) dir += "/";
    dir += "_-_";
    // The first number from 2 up for which no entry of that name exists; a
    // name whose test fails counts as taken.
    for (unsigned n = 2; n <= 65535; ++n) {
        temporary_name = dir + std::to_string(n);
        if (host_exists(temporary_name.c_str()) == HOST_MISSING) return;
    }
    printf("Could not open temporary file -> %s\n", temporary_name.c_str());
    exit(1);
}

host_file *open_temporary(const char *mode) {
    temporary_stream = host_open_temporary(temporary_name.c_str(), mode);
    if (!temporary_stream) {
        printf("Could not open temporary file -> %s\n", temporary_name.c_str());
        fatal_exit();
    }
    if (host_setvbuf(temporary_stream, working_block[1], STREAM_BUFFER_SIZE) != 0) {
        printf("Could not assign buffer for temporary file -> %s\n", temporary_name.c_str());
        fatal_exit();
    }
    return temporary_stream;
}
