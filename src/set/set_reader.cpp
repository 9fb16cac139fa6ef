#include "set/paths.h"
#include "set/set_reader.h"

#include <cstdio>
#include <vector>

#include "host/host.h"
#include "host/host_tree.h"

struct big_file {
    std::string path;      // absolute host path
    std::string display;   // for messages
    std::string name;      // spelling found on disk
    uint64_t size;
    uint64_t device, inode;
};

static std::vector<big_file> files;
static int beyond_gap = -1;

static host_file *stream;
static int current = -1;
static uint64_t done_before;   // sizes of the big files before the current one
static uint64_t read_in_current;
static char stream_buffer[65536];

static int64_t data_left;
static set_data_state data_state;
static int data_first;
static int data_failed;

static std::string last_level(const std::string &path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

set_find_result set_find(const char *name, int count, int *missing) {
    files.clear();
    beyond_gap = -1;
    std::string text = name;
    size_t slash = text.find_last_of('/');
    std::string dir = slash == std::string::npos ? "" : text.substr(0, slash + 1);
    if (text.size() == dir.size()) return SET_BAD_NAME;
    std::string cwd = host_current_directory();
    if (cwd.empty()) return SET_BAD_NAME;
    int limit = count > 0 ? count : LAYOUT_MAX_BIG_FILES;
    for (int i = 0; i < limit; ++i) {
        std::string reach = host_reach_as_dos(big_file_name(text, i));
        if (reach.empty()) return SET_BAD_NAME;
        if (host_exists_dos(reach.c_str()) != HOST_PRESENT) {
            if (count > 0 || i == 0) {
                *missing = i;
                return SET_MISSING;
            }
            break;
        }
        // The host layer maps below the current directory: "./..." from here.
        std::string mapped = host_map_dos_path(reach.c_str());
        big_file f;
        f.path = cwd + mapped.substr(1);
        f.name = last_level(mapped);
        f.display = dir + f.name;
        host_info info = host_stat(mapped.c_str(), true);
        f.size = info.kind == HOST_KIND_FILE ? info.size : 0;
        f.device = info.device;
        f.inode = info.inode;
        files.push_back(f);
    }
    if (count == 0) {
        // A big file after a gap is not part of the set; tell the caller.
        for (int i = (int)files.size() + 1; i < LAYOUT_MAX_BIG_FILES; ++i) {
            std::string reach = host_reach_as_dos(big_file_name(text, i));
            if (host_exists_dos(reach.c_str()) == HOST_PRESENT) {
                beyond_gap = i;
                break;
            }
        }
    }
    return SET_FOUND;
}

int set_count() { return (int)files.size(); }
const std::string &set_display_name(int index) { return files[(size_t)index].display; }
const std::string &set_file_name(int index) { return files[(size_t)index].name; }
int set_beyond_gap() { return beyond_gap; }

bool set_holds(uint64_t device, uint64_t inode) {
    for (const big_file &f : files)
        if (f.device == device && f.inode == inode) return true;
    return false;
}

uint64_t set_size(int index) { return files[(size_t)index].size; }

uint64_t set_total_size() {
    uint64_t total = 0;
    for (const big_file &f : files) total += f.size;
    return total;
}

static bool open_big_file(int index) {
    std::string reach = host_reach_as_dos(files[(size_t)index].path);
    stream = reach.empty() ? nullptr : host_open_dos(reach.c_str(), "rb");
    current = index;
    read_in_current = 0;
    if (!stream) return false;
    if (host_setvbuf(stream, stream_buffer, sizeof stream_buffer) != 0) {
        host_close(stream);
        stream = nullptr;
        return false;
    }
    return true;
}

bool set_start() {
    set_close();
    done_before = 0;
    return open_big_file(0);
}

host_file *set_stream() { return stream; }
int set_current() { return current; }

void set_close() {
    if (stream) host_close(stream);  // read only: the result says nothing
    stream = nullptr;
}

// 0: the next big file is open; 1: the set is exhausted; -1: it would not open.
static int advance() {
    set_close();
    done_before += files[(size_t)current].size;
    if (current + 1 >= (int)files.size()) {
        current = (int)files.size();
        return 1;
    }
    return open_big_file(current + 1) ? 0 : -1;
}

set_entry_result set_read_entry(const char *table, int16_t count, layout_entry *entry,
                                layout_result *why) {
    for (;;) {
        if (!stream) return current >= (int)files.size() ? SET_ENTRY_END : SET_ENTRY_OPEN_FAILED;
        layout_result r = layout_read_entry(stream, table, count, entry);
        if (r == LAYOUT_OK) return SET_ENTRY_OK;
        if (r != LAYOUT_END) {
            *why = r;
            return SET_ENTRY_BAD;
        }
        int next = advance();
        if (next == 1) return SET_ENTRY_END;
        if (next == -1) return SET_ENTRY_OPEN_FAILED;
    }
}

void set_data_begin(int32_t length) {
    data_left = length < 0 ? 0 : length;
    data_state = SET_DATA_OK;
    data_first = -1;
    data_failed = -1;
}

size_t set_data_read(void *buffer, size_t size) {
    unsigned char *out = static_cast<unsigned char *>(buffer);
    size_t got = 0;
    while (got < size && data_left > 0 && data_state == SET_DATA_OK) {
        if (!stream) {
            bool exhausted = current >= (int)files.size();
            data_failed = exhausted ? (int)files.size() - 1 : current;
            data_state = exhausted ? SET_DATA_RAN_OUT : SET_DATA_OPEN_FAILED;
            break;
        }
        size_t want = size - got;
        if ((int64_t)want > data_left) want = (size_t)data_left;
        size_t n = host_read(out + got, want, stream);
        if (n > 0 && data_first < 0) data_first = current;
        got += n;
        data_left -= (int64_t)n;
        read_in_current += n;
        if (n == want) continue;
        // A short read: the end of this big file, where the data runs on
        // into the next one, or a failure.
        int here = current;
        if (!host_eof(stream)) {
            data_failed = here;
            data_state = SET_DATA_READ_ERROR;
            break;
        }
        int next = advance();
        if (next == 1) {
            data_failed = here;
            data_state = SET_DATA_RAN_OUT;
        } else if (next == -1) {
            data_failed = current;
            data_state = SET_DATA_OPEN_FAILED;
        }
    }
    return got;
}

void set_data_skip() {
    static unsigned char sink[65536];
    while (data_left > 0 && data_state == SET_DATA_OK) set_data_read(sink, sizeof sink);
}

set_data_state set_data_status() { return data_state; }
int set_data_first_big_file() { return data_first; }
int set_data_failed_big_file() { return data_failed; }

uint64_t set_bytes_done() { return done_before + read_in_current; }
