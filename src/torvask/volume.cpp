#include "torvask/volume.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "torvask/state.h"
#include "host/dos_path.h"
#include "host/host.h"

char current_big_file_name[260];
static int16_t volume_index;
static char extension_text[5] = ".000";
static std::vector<std::string> opened_volumes;  // host paths, in order

void start_volume_set() {
    volume_index = 0;
    memcpy(extension_text, ".000", 5);
    snprintf(current_big_file_name, sizeof current_big_file_name, "%s%s", base_name, extension_text);
}

host_file *open_volume(const char *name) {
    std::string opened;
    host_file *f = host_open_dos(name, "rb", &opened);
    if (!f) {
        printf("Could not open -> %s <- for reading\n", name);
        fatal_exit();
    }
    // Recorded at once, so the file the tool opened is the one it deletes.
    opened_volumes.push_back(opened);
    if (host_setvbuf(f, working_block[0], STREAM_BUFFER_SIZE) != 0) {
        // The stream is the caller's only once this returns: close it here.
        host_close(f);
        printf("Could not assign buffer for -> %s\n", name);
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
    ++volume_index;
    if (volume_index >= number_of_big_files) return 1;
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
                printf("Error reading %s\n", current_big_file_name);
                fatal_exit();
            }
            if (next_volume(current) == 1) {
                printf("ERROR - unexpected end of file reading %s\n", current_big_file_name);
                fatal_exit();
            }
            // The next big file is current; it is read from the next pass on.
        }
        if (n > 0 && host_write(working_block[3], n, temporary) < n) {
            printf("Error writing %s\n", destination_path);
            fatal_exit();
        }
        remaining -= (int32_t)n;
    } while (remaining > 0);
}

// The levels of a DOS path joined by "/", in lower case, without a drive,
// a root, "." or empty levels.
static std::string comparable_path(const char *path) {
    path = dos_skip_drive(path);
    std::string out, level;
    for (const char *p = path;; ++p) {
        if (dos_is_separator(*p) || *p == '\0') {
            if (!level.empty() && level != ".") out += (out.empty() ? "" : "/") + level;
            level.clear();
            if (*p == '\0') return out;
        } else {
            level += dos_lower(*p);
        }
    }
}

bool names_big_file_of_set(const char *dos_path) {
    std::string first = comparable_path((std::string(base_name) + ".000").c_str());
    std::string path = comparable_path(dos_path);
    if (path.size() != first.size() || path.compare(0, first.size() - 3, first, 0, first.size() - 3) != 0)
        return false;
    int number = 0;
    for (size_t i = path.size() - 3; i < path.size(); ++i) {
        if (path[i] < '0' || path[i] > '9') return false;
        number = number * 10 + (path[i] - '0');
    }
    return number < number_of_big_files;
}

void delete_read_volumes() {
    for (const std::string &path : opened_volumes) host_delete(path.c_str());  // not examined
}
