#include "torvask/big_files.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "torvask/shown.h"
#include "torvask/state.h"
#include "set/paths.h"
#include "host/host.h"
#include "host/same_file.h"

char current_big_file_name[260];
static int16_t big_file_index;
static char extension_text[5] = ".000";
static std::vector<std::string> opened_big_files;  // host paths, in order
// The files of the set, however a destination may reach them: each big file
// that exists at the start, and each as it is opened.
static std::vector<host_identity> set_files;

void start_big_file_set() {
    big_file_index = 0;
    memcpy(extension_text, ".000", 5);
    snprintf(current_big_file_name, sizeof current_big_file_name, "%s%s", base_name, extension_text);
    // A failed test leaves that big file to the test by name until it is
    // opened.
    for (int i = 0; i < number_of_big_files; ++i) {
        host_identity id;
        if (host_identify_dos(big_file_name(base_name, i).c_str(), &id) == HOST_PRESENT) set_files.push_back(id);
    }
}

host_file *open_volume(const char *name) {
    std::string opened;
    host_file *f = host_open_dos(name, "rb", &opened);
    if (!f) {
        printf("Could not open -> %s <- for reading\n", shown(name));
        fatal_exit();
    }
    // Recorded at once, so the file the tool opened is the one it deletes.
    opened_big_files.push_back(opened);
    // Usually noted at the start already; every destination is checked
    // against the list, so it holds each file once.
    host_identity id = host_identity_of(f);
    bool known = false;
    for (const host_identity &k : set_files) known = known || (k.device == id.device && k.inode == id.inode);
    if (!known) set_files.push_back(id);
    if (host_setvbuf(f, working_block[0], STREAM_BUFFER_SIZE) != 0) {
        // The stream is the caller's only once this returns: close it here.
        host_close(f);
        printf("Could not assign buffer for -> %s\n", shown(name));
        fatal_exit();
    }
    return f;
}

// The extension counts in its three digits, advanced in place.
static void advance_extension() {
    for (int i = 3; i >= 1; --i) {
        if (extension_text[i] < '9') {
            ++extension_text[i];
            return;
        }
        extension_text[i] = '0';
    }
}

int next_volume(host_file **current) {
    host_close(*current);  // the result is not examined
    *current = nullptr;
    ++big_file_index;
    if (big_file_index >= number_of_big_files) return 1;
    advance_extension();
    snprintf(current_big_file_name, sizeof current_big_file_name, "%s%s", base_name, extension_text);
    *current = open_volume(current_big_file_name);
    return 0;
}

void stage_entry(host_file **current, host_file *temporary, int32_t length,
                 const char *destination_path) {
    int32_t remaining = length;
    do {
        size_t chunk = remaining > (int32_t)STREAM_BUFFER_SIZE ? STREAM_BUFFER_SIZE : (size_t)remaining;
        if (chunk == 0) return;  // a length of 0 reads and writes nothing
        size_t n = host_read(working_block[3], chunk, *current);
        if (n < chunk) {
            if (!host_eof(*current)) {
                printf("Error reading %s\n", shown(current_big_file_name));
                fatal_exit();
            }
            if (next_volume(current) == 1) {
                printf("ERROR - unexpected end of file reading %s\n", shown(current_big_file_name));
                fatal_exit();
            }
            // The next big file is current; it is read from the next pass on.
        }
        if (n > 0 && host_write(working_block[3], n, temporary) < n) {
            printf("Error writing %s\n", shown(destination_path));
            fatal_exit();
        }
        remaining -= (int32_t)n;
    } while (remaining > 0);
}

bool names_big_file_of_set(const char *dos_path) {
    return key_names_big_file(host_dos_path_key(dos_path), host_dos_path_key(big_file_name(base_name, 0).c_str()),
                              number_of_big_files);
}

host_file *create_outside_set(const char *dos_path) {
    if (names_big_file_of_set(dos_path)) return nullptr;
    return host_create_dos(dos_path, set_files.data(), set_files.size());
}

void delete_read_big_files() {
    for (const std::string &path : opened_big_files) host_delete(path.c_str());  // not examined
}
