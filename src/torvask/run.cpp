#include "torvask/run.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "torvask/directories.h"
#include "set/layout.h"
#include "torvask/big_files.h"
#include "torvask/headers.h"
#include "torvask/entry.h"
#include "torvask/state.h"
#include "torvask/stop_signals.h"
#include "torvask/temporary.h"
#include "host/dos_tree.h"
#include "host/host.h"
#include "host/process.h"

static const char usage_text[] =
    "    USAGE:\n"
    "        TORVASK <Big file Name> <Number of big files>\n"
    "\n"
    "        TORVASK unpacks compressed big files.\n";

// Reads the count argument: leading blanks and tabs, one optional sign, then
// decimal digits up to the first non-digit; anything else first gives 0.
// Values beyond the range are clamped, so "however large" stays large.
static long parse_count(const char *text) {
    const char *p = text;
    while (*p == ' ' || *p == '\t') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > 100000) value = 100000;  // far out of range either way
    }
    return negative ? -value : value;
}

// Memory that runs out later in the run (names, the host layer's records)
// ends it as the working blocks would, with the message and status 1.
static void out_of_memory() {
    fputs("Could not allocate enough memory.\n", stdout);
    fatal_exit();
}

static void allocate_or_exit(char **block, size_t size) {
    *block = static_cast<char *>(malloc(size));
    if (!*block) {
        fputs("Could not allocate enough memory.\n", stdout);
        exit(1);
    }
}

int torvask_run(int argc, char **argv) {
    std::set_new_handler(out_of_memory);
    // Each line is out at once, into a pipe too: a run that stops has shown
    // every entry it started.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    catch_stop_signals();
    // "/?", where the system's own programs take it for a request for help,
    // is answered with the usage, and the request is no failure.
    for (int i = 1; i < argc; ++i)
        if (host_asks_for_help(argv[i])) {
            fputs(usage_text, stdout);
            return 0;
        }
    if (argc != 3) {
        fputs(usage_text, stdout);
        return 1;
    }
    if (strlen(argv[1]) > 8) {
        fputs("File name is longer than 8 characters\n", stdout);
        return 1;
    }
    strcpy(base_name, argv[1]);
    long count = parse_count(argv[2]);
    if (count < 1 || count > 1000) {
        fputs("Number of big files must be between 1 and 1000\n", stdout);
        return 1;
    }
    number_of_big_files = (int16_t)count;
    // The set's names are read as DOS read them, in code page 437, wherever
    // the host names files in Unicode.
    dos_tree tree({HOST_NAMES_CP437, ""});
    run_tree = &tree;

    for (char *&block : working_block) allocate_or_exit(&block, WORKING_BLOCK_SIZE);
    allocate_or_exit(&directory_table, DIRECTORY_SLOTS * DIRECTORY_SLOT_SIZE);
    choose_temporary_name();

    open_big_file_set();
    read_directory_list(&big_file_cursor.source);
    create_directories();

    static char destination_path[PATH_SIZE];
    int32_t compressed_length = 0;
    for (;;) {
        if (read_entry_header(destination_path, &compressed_length) == 1) break;
        open_temporary("wb");
        stage_entry(temporary_stream, compressed_length, destination_path);
        close_written(&temporary_stream, destination_path);
        decode_entry(destination_path);
    }

    // Only now that the whole set is unpacked are its big files deleted, and
    // a signal from here on waits for the end: a set cut in half by a signal
    // would be worse than either a whole set or none.
    hold_stop_signals();
    delete_read_big_files();
    delete_temporary();
    fputs("All done!\n\n", stdout);
    run_tree = nullptr;
    return 0;
}
