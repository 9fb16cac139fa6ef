/*
 * Finds the big files of a set on disk and then reads them as one continuous run of entries and
 * data. set_find fills the file list and set_start opens the first one; after that each
 * set_read_entry is followed by set_data_begin and by set_data_read or set_data_skip until the
 * entry's data is used up. They all work on one stream and one current index, which advance moves
 * to the next big file when the present one ends. A failure while reading data is kept in
 * data_state and stops further reading until the next set_data_begin.
 */
#include "set/set_reader.h"

#include <cstdio>

#include "host/host.h"
#include "host/host_tree.h"
#include "set/paths.h"

static std::string last_level(const std::string &path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

set_find_result set_find(set_reader *set, const char *name, int count, int *missing) {
    set->files.clear();
    set->beyond_gap = -1;
    std::string text = name;
    size_t slash = text.find_last_of('/');
    std::string dir = slash == std::string::npos ? "" : text.substr(0, slash + 1);
    // dir keeps its slash, so "sets/" equals its own directory part and has no base name, while
    // "sets/GAME" leaves "GAME".
    if (text.size() == dir.size()) return SET_BAD_NAME;
    std::string cwd = host_current_directory();
    if (cwd.empty()) return SET_BAD_NAME;
    int limit = count > 0 ? count : LAYOUT_MAX_BIG_FILES;
    for (int i = 0; i < limit; ++i) {
        std::string reach = host_reach_as_dos(big_file_name(text, i));
        if (reach.empty()) return SET_BAD_NAME;
        if (host_exists_dos(reach.c_str()) != HOST_PRESENT) {
            // With a count, any absent big file is an error. Without one, only an absent first
            // file is; a later gap simply ends the set.
            if (count > 0 || i == 0) {
                *missing = i;
                return SET_MISSING;
            }
            break;
        }
        // The host layer maps below the current directory: "./..." from here.
        std::string mapped = host_map_dos_path(reach.c_str());
        set_big_file f;
        // Dropping the dot of "./GAME.000" leaves the slash that joins it to the current
        // directory: "/work" gives "/work/GAME.000".
        f.path = cwd + mapped.substr(1);
        f.name = last_level(mapped);
        f.display = dir + f.name;
        host_info info = host_stat(mapped.c_str(), true);
        f.size = info.kind == HOST_KIND_FILE ? info.size : 0;
        f.device = info.device;
        f.inode = info.inode;
        set->files.push_back(f);
    }
    if (count == 0) {
        // A big file after a gap is not part of the set; tell the caller.
        for (int i = (int)set->files.size() + 1; i < LAYOUT_MAX_BIG_FILES; ++i) {
            // The search starts one past the index just found absent: with 000 to 002 present and
            // 003 absent, it begins at 004.
            std::string reach = host_reach_as_dos(big_file_name(text, i));
            if (host_exists_dos(reach.c_str()) == HOST_PRESENT) {
                set->beyond_gap = i;
                break;
            }
        }
    }
    return SET_FOUND;
}

std::string set_find_result_words(set_find_result result, const char *name, int count, int missing) {
    switch (result) {
    case SET_FOUND: break;
    case SET_BAD_NAME: return "cannot use \"" + std::string(name) + "\" as a set name";
    case SET_MISSING:
        if (missing == 0) return "no big file " + big_file_name(name, 0);
        return big_file_name(name, missing) + " is missing (the count says " + std::to_string(count) + ")";
    }
    return "";
}

int set_count(const set_reader *set) { return (int)set->files.size(); }
const std::string &set_display_name(const set_reader *set, int index) { return set->files[(size_t)index].display; }
const std::string &set_file_name(const set_reader *set, int index) { return set->files[(size_t)index].name; }
int set_beyond_gap(const set_reader *set) { return set->beyond_gap; }

bool set_holds(const set_reader *set, uint64_t device, uint64_t inode) {
    // Both numbers must match, since an inode number is unique only within its device.
    for (const set_big_file &f : set->files)
        if (f.device == device && f.inode == inode) return true;
    return false;
}

uint64_t set_size(const set_reader *set, int index) { return set->files[(size_t)index].size; }

uint64_t set_total_size(const set_reader *set) {
    uint64_t total = 0;
    for (const set_big_file &f : set->files) total += f.size;
    return total;
}

static bool open_big_file(set_reader *set, int index) {
    std::string reach = host_reach_as_dos(set->files[(size_t)index].path);
    set->stream = reach.empty() ? nullptr : host_open_dos(reach.c_str(), "rb");
    // current is set even when the open failed, so callers can name the file that would not open.
    set->current = index;
    set->read_in_current = 0;
    if (!set->stream) return false;
    // The buffer must be assigned before the first read. It lives inside the set, so the set must
    // stay in place while the stream is open, and only one stream can be open at a time.
    if (host_setvbuf(set->stream, set->stream_buffer, sizeof set->stream_buffer) != 0) {
        host_close(set->stream);
        set->stream = nullptr;
        return false;
    }
    return true;
}

bool set_start(set_reader *set) {
    set_close(set);
    set->done_before = 0;
    // Index 0 is used without a test, so set_find must have found at least one big file.
    return open_big_file(set, 0);
}

host_file *set_stream(const set_reader *set) { return set->stream; }
int set_current(const set_reader *set) { return set->current; }

void set_close(set_reader *set) {
    if (set->stream) host_close(set->stream);  // read only: the result says nothing
    set->stream = nullptr;
}

// 0: the next big file is open; 1: the set is exhausted; -1: it would not open.
static int advance(set_reader *set) {
    set_close(set);
    set->done_before += set->files[(size_t)set->current].size;
    if (set->current + 1 >= (int)set->files.size()) {
        // One past the last index marks the set as exhausted. With a null stream, this is how the
        // readers tell the end of the set from a big file that would not open.
        set->current = (int)set->files.size();
        return 1;
    }
    return open_big_file(set, set->current + 1) ? 0 : -1;
}

set_entry_result set_read_entry(set_reader *set, const char *table, int16_t count, layout_entry *entry,
                                layout_result *why) {
    for (;;) {
        if (!set->stream)
            return set->current >= (int)set->files.size() ? SET_ENTRY_END : SET_ENTRY_OPEN_FAILED;
        // The stream must stand just behind the previous entry's data, since whatever bytes come
        // next are taken as fields. Only LAYOUT_END moves on to the next big file, and the loop
        // repeats so that several empty ones in a row are passed over.
        layout_result r = layout_read_entry(set->stream, table, count, entry);
        if (r == LAYOUT_OK) return SET_ENTRY_OK;
        if (r != LAYOUT_END) {
            *why = r;
            return SET_ENTRY_BAD;
        }
        int next = advance(set);
        if (next == 1) return SET_ENTRY_END;
        if (next == -1) return SET_ENTRY_OPEN_FAILED;
    }
}

const char *set_entry_result_words(set_entry_result result) {
    switch (result) {
    case SET_ENTRY_OK:
    case SET_ENTRY_END:
    case SET_ENTRY_BAD: return "";
    case SET_ENTRY_OPEN_FAILED: return "cannot open";
    }
    return "";
}

void set_data_begin(set_reader *set, int32_t length) {
    set->data_left = length < 0 ? 0 : length;
    set->data_state = SET_DATA_OK;
    set->data_first = -1;
    set->data_failed = -1;
}

size_t set_data_read(set_reader *set, void *buffer, size_t size) {
    unsigned char *out = static_cast<unsigned char *>(buffer);
    size_t got = 0;
    while (got < size && set->data_left > 0 && set->data_state == SET_DATA_OK) {
        if (!set->stream) {
            bool exhausted = set->current >= (int)set->files.size();
            // When the set is exhausted, current is no valid index, so the last big file is named
            // instead.
            set->data_failed = exhausted ? (int)set->files.size() - 1 : set->current;
            set->data_state = exhausted ? SET_DATA_RAN_OUT : SET_DATA_OPEN_FAILED;
            break;
        }
        size_t want = size - got;
        // Without this limit a large buffer would also swallow the fields of the next entry.
        if ((int64_t)want > set->data_left) want = (size_t)set->data_left;
        size_t n = host_read(out + got, want, set->stream);
        if (n > 0 && set->data_first < 0) set->data_first = set->current;
        got += n;
        set->data_left -= (int64_t)n;
        set->read_in_current += n;
        if (n == want) continue;
        // A short read: the end of this big file, where the data runs on
        // into the next one, or a failure.
        int here = set->current;
        if (!host_eof(set->stream)) {
            set->data_failed = here;
            set->data_state = SET_DATA_READ_ERROR;
            break;
        }
        // The old index was saved in here because advance changes current. If the set is
        // exhausted, the data stopped in the old file; if the open failed, current is already the
        // file to name. Otherwise the loop goes on: 300 bytes wanted with 100 left in this file
        // become a read of 100 and then one of 200.
        int next = advance(set);
        if (next == 1) {
            set->data_failed = here;
            set->data_state = SET_DATA_RAN_OUT;
        } else if (next == -1) {
            set->data_failed = set->current;
            set->data_state = SET_DATA_OPEN_FAILED;
        }
    }
    return got;
}

void set_data_skip(set_reader *set) {
    // Passed over by seeking: a worker may read the bytes itself, and an
    // entry not taken is never read.
    while (set->data_left > 0 && set->data_state == SET_DATA_OK) {
        if (!set->stream) {
            bool exhausted = set->current >= (int)set->files.size();
            set->data_failed = exhausted ? (int)set->files.size() - 1 : set->current;
            set->data_state = exhausted ? SET_DATA_RAN_OUT : SET_DATA_OPEN_FAILED;
            break;
        }
        bool failed = false;
        uint64_t n = host_skip(set->stream, (uint64_t)set->data_left, &failed);
        if (failed) {
            set->data_failed = set->current;
            set->data_state = SET_DATA_READ_ERROR;
            break;
        }
        // Set by the first byte passed, not by where the entry's fields lay: if they end big file
        // 2, n is 0 there and data_first becomes 3.
        if (n > 0 && set->data_first < 0) set->data_first = set->current;
        set->data_left -= (int64_t)n;
        set->read_in_current += n;
        // Data may end exactly where the big file does. Advancing then would report a complete
        // last entry as running out, so the move is left to set_read_entry.
        if (set->data_left == 0) break;
        // The end of this big file: the data runs on into the next one.
        int here = set->current;
        int next = advance(set);
        if (next == 1) {
            set->data_failed = here;
            set->data_state = SET_DATA_RAN_OUT;
        } else if (next == -1) {
            set->data_failed = set->current;
            set->data_state = SET_DATA_OPEN_FAILED;
        }
    }
}

void set_data_position(const set_reader *set, int *big_file, uint64_t *offset) {
    *big_file = set->current;
    *offset = set->stream ? host_position(set->stream) : 0;
}

set_data_state set_data_status(const set_reader *set) { return set->data_state; }

// Words that the name of the big file follows.
static const char *set_data_state_words(set_data_state state) {
    switch (state) {
    case SET_DATA_OK: return "";
    case SET_DATA_RAN_OUT: return "data runs past the end of the last big file,";
    case SET_DATA_READ_ERROR: return "read error in";
    case SET_DATA_OPEN_FAILED: return "could not open";
    }
    return "";
}

std::string set_data_failure(const set_reader *set) {
    return set_data_state_failure(set, set->data_state, set->data_failed);
}

std::string set_data_state_failure(const set_reader *set, set_data_state state, int big_file) {
    if (state == SET_DATA_OK) return "";
    // The inner parentheses build a std::string first; two plain character pointers could not be
    // added. big_file must be a valid index here, which is why data_failed is set with each
    // failing state.
    return set_data_state_words(state) + (" " + set_display_name(set, big_file));
}

int set_data_first_big_file(const set_reader *set) { return set->data_first; }
int set_data_failed_big_file(const set_reader *set) { return set->data_failed; }

uint64_t set_bytes_done(const set_reader *set) { return set->done_before + set->read_in_current; }
