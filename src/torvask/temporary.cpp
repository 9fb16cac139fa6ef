#include "torvask/temporary.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "torvask/shown.h"
#include "torvask/state.h"
#include "torvask/stop_signals.h"
#include "text/dos_path.h"
#include "host/environment.h"
#include "host/dos_tree.h"
#include "host/host.h"

// The temporary directory: the first the host offers (TMP, TMPDIR, /tmp on
// POSIX; TMP, TEMP, the system's on Windows) that names a directory we may
// write in and search; else ".". A name that is no such directory would make
// every number look taken.
static std::string temporary_directory() {
    for (const std::string &dir : host_temporary_directories())
        if (host_is_writable_directory(dir.c_str())) return dir;
    return ".";
}

void choose_temporary_name() {
    std::string dir = temporary_directory();
    char last = dir.empty() ? '\0' : dir.back();
    if (!dos_is_separator(last)) dir += host_separator;
    dir += "_-_";
    // The first number from 2 up for which no entry of that name exists; a
    // name whose test fails counts as taken.
    for (unsigned n = 2; n <= 65535; ++n) {
        temporary_name = dir + std::to_string(n);
        if (host_exists(temporary_name.c_str()) == HOST_MISSING) return;
    }
    printf("Could not open temporary file -> %s\n", shown(temporary_name.c_str()));
    exit(1);
}

// The file the first open made: every later open must find it again, and
// no destination may reach it under any name.
static host_private_file working_file;

host_file *open_temporary(const char *mode) {
    // The first open for writing makes the file; a signal then deletes it.
    bool making = !working_file.made && mode[0] == 'w';
    if (making) hold_stop_signals();
    temporary_stream = host_open_private(temporary_name.c_str(), mode, &working_file);
    if (making) {
        if (working_file.made) {
            dos_tree_protect(run_tree, working_file.id);
            temporary_made(temporary_name.c_str());
        }
        release_stop_signals();
    }
    if (!temporary_stream) {
        printf("Could not open temporary file -> %s\n", shown(temporary_name.c_str()));
        fatal_exit();
    }
    if (host_setvbuf(temporary_stream, working_block[1], STREAM_BUFFER_SIZE) != 0) {
        printf("Could not assign buffer for temporary file -> %s\n", shown(temporary_name.c_str()));
        fatal_exit();
    }
    return temporary_stream;
}

void delete_temporary() {
    temporary_gone();
    host_release_private(&working_file);
    if (host_delete(run_tree, temporary_name.c_str()) != 0)
        printf("Could not delete temporary working file: %s\n", shown(temporary_name.c_str()));
}
