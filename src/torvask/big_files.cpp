#include "torvask/big_files.h"

#include <cstdio>
#include <string>
#include <vector>

#include "set/paths.h"
#include "set/set_cursor.h"
#include "set_files/big_file_source.h"
#include "torvask/shown.h"
#include "torvask/state.h"
#include "host/dos_tree.h"
#include "host/host.h"
#include "host/same_file.h"

// The big files by their DOS names, NAME.000 up to the count.
static big_file_source big_files;
static std::vector<std::string> opened_big_files;  // host paths, in order

static void note_opened(void *, host_file *f, const std::string &host_path) {
    // Recorded at once, so the file the tool opened is the one it deletes.
    opened_big_files.push_back(host_path);
    // Usually protected from the start already; the tree holds each once.
    dos_tree_protect(run_tree, host_identity_of(f));
}

// The DOS name of big file `index`, as the messages show it.
static const char *big_file_shown(int index) { return shown(big_files.dos_names[(size_t)index].c_str()); }

void open_big_file_set() {
    for (int i = 0; i < number_of_big_files; ++i) big_files.dos_names.push_back(big_file_name(base_name, i));
    // No destination may reach a file of the set, however named: each big
    // file that exists at the start, and each as it is opened. A failed
    // test leaves that big file to the test by name until it is opened.
    for (const std::string &name : big_files.dos_names) {
        host_identity id;
        if (host_identify_dos(run_tree, name.c_str(), &id) == HOST_PRESENT) dos_tree_protect(run_tree, id);
    }
    big_files.tree = run_tree;
    big_files.buffer = working_block[0];
    big_files.buffer_size = STREAM_BUFFER_SIZE;
    big_files.opened = note_opened;
    big_file_cursor.source = big_file_source_of(&big_files);
    if (set_cursor_open(&big_file_cursor, 0, 0) != PART_OPENED) big_file_open_failed();
}

void big_file_open_failed() {
    if (big_files.buffer_refused) printf("Could not assign buffer for -> %s\n", big_file_shown(big_file_cursor.current));
    else printf("Could not open -> %s <- for reading\n", big_file_shown(big_file_cursor.current));
    fatal_exit();
}

void stage_entry(host_file *temporary, int32_t length, const char *destination_path) {
    set_data_begin(&big_file_cursor, length);
    while (big_file_cursor.data_left > 0) {
        size_t n = set_data_read_some(&big_file_cursor, working_block[3], STREAM_BUFFER_SIZE);
        // A read that ends a big file has opened the next one already.
        switch (set_data_status(&big_file_cursor)) {
        case SET_DATA_OK: break;
        case SET_DATA_READ_ERROR:
            printf("Error reading %s\n", big_file_shown(set_data_failed_big_file(&big_file_cursor)));
            fatal_exit();
        case SET_DATA_RAN_OUT:
            printf("ERROR - unexpected end of file reading %s\n",
                   big_file_shown(set_data_failed_big_file(&big_file_cursor)));
            fatal_exit();
        case SET_DATA_OPEN_FAILED: big_file_open_failed();
        }
        if (n > 0 && host_write(working_block[3], n, temporary) < n) {
            printf("Error writing %s\n", shown(destination_path));
            fatal_exit();
        }
    }
}

bool names_big_file_of_set(const char *dos_path) {
    return key_names_big_file(host_dos_path_key(run_tree, dos_path),
                              host_dos_path_key(run_tree, big_file_name(base_name, 0).c_str()), number_of_big_files);
}

host_file *create_outside_set(const char *dos_path, host_written *written) {
    if (names_big_file_of_set(dos_path)) return nullptr;
    return host_open_dos(run_tree, dos_path, "wb", nullptr, written);
}

void delete_read_big_files() {
    for (const std::string &path : opened_big_files) host_delete(run_tree, path.c_str());  // not examined
}
