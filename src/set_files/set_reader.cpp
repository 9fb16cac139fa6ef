/*
 * Looks up a set's numbered big files through the DOS name mapping, records each one's size,
 * identity and running offset, and lends that list to a cursor that reads the files as one stream.
 * set_find fills the reader and has to succeed before set_start or set_source_at_offsets. Both of
 * these pass on pointers into the reader, so it must stay in place and its list unchanged while a
 * source uses them.
 */
#include "set_files/set_reader.h"

#include <cerrno>
#include <cstdio>

#include "set/paths.h"
#include "host/error_text.h"
#include "host/host.h"
#include "host/host_paths.h"
#include "host/host_tree.h"

// A path without a slash is its own last level; "./d/N.000" gives "N.000".
static std::string last_level(const std::string &path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// After a big file was not found: a directory whose names cannot be read
// hides one in another case, so it is not told missing then.
static set_find_result not_found(const std::string &mapped, int index, int *missing, int *code) {
    *missing = index;
    std::vector<std::string> names;
    // Cutting only the last level keeps the slash: "./d/N.000" leaves "./d/".
    std::string dir = mapped.substr(0, mapped.size() - last_level(mapped).size());
    if (host_list_directory(dir.c_str(), &names) != 0) {
        *code = errno;
        return SET_CANNOT_LIST;
    }
    *code = ENOENT;
    return SET_MISSING;
}

// Walks the numbers upward from 0. With a count, the first absent name is a failure; with a count
// of 0, it just ends the set, unless it is NAME.000. *missing and *code describe a failure and are
// not written on SET_FOUND.
set_find_result set_find(set_reader *set, dos_tree *tree, const char *name, int count, int *missing, int *code) {
    // Results of an earlier search are dropped first, so one reader can be used for several
    // searches.
    set->source.tree = tree;
    set->files.clear();
    set->beyond_gap = -1;
    set->not_big_file = -1;
    set->directory.reset();
    std::string text = name;
    std::string dir = host_split_path(text).directory;
    // A name that is all directory leaves no base to put numbers on.
    if (text.size() == dir.size()) return SET_BAD_NAME;
    int limit = count > 0 ? count : LAYOUT_MAX_BIG_FILES;
    for (int i = 0; i < limit; ++i) {
        std::string reach = host_reach_as_dos(big_file_name(text, i));
        if (reach.empty()) return SET_BAD_NAME;
        host_presence present = host_exists_dos(tree, reach.c_str());
        if (present == HOST_UNKNOWN) {
            *missing = i;
            *code = errno;
            return SET_CANNOT_TELL;
        }
        // The host layer maps below the current directory: "./..." from here.
        std::string mapped = host_map_dos_path(tree, reach.c_str());
        if (present == HOST_MISSING) {
            if (count > 0 || i == 0) return not_found(mapped, i, missing, code);
            break;
        }
        set_big_file f;
        f.name = last_level(mapped);
        // Only NAME.000 gets here without a held directory, as a failure to hold it returns at
        // once.
        if (!set->directory) {
            // Held from here on: the set's big files are all in it.
            set->directory.reset(host_hold_parent(mapped, &f.name));
            if (!set->directory) {
                *missing = i;
                *code = errno;
                return SET_CANNOT_TELL;
            }
        }
        f.display = dir + f.name;
        host_info info = host_stat(mapped.c_str(), true);
        // Its size and identity are what later reads are checked against.
        // NAME.000 is the set's first whatever stands there, so that opening
        // it says what it is.
        if (info.kind == HOST_KIND_UNKNOWN || (info.kind == HOST_KIND_MISSING && i == 0)) {
            *missing = i;
            *code = info.kind == HOST_KIND_MISSING ? ENOENT : errno;
            return SET_CANNOT_TELL;
        }
        // The name was present a moment ago, but following it finds nothing, so it is treated like
        // an absent name.
        if (info.kind == HOST_KIND_MISSING) {  // a link to nothing
            if (count > 0) return not_found(mapped, i, missing, code);
            break;
        }
        // NAME.000 is let through whatever its kind; a later number that is no regular file fails
        // a counted search and ends an uncounted one.
        if (info.kind != HOST_KIND_FILE && i > 0) {
            int why = info.kind == HOST_KIND_DIRECTORY ? EISDIR : HOST_ERROR_NOT_REGULAR;
            if (count > 0) {
                *missing = i;
                *code = why;
                return SET_NOT_BIG_FILE;
            }
            set->not_big_file = i;
            set->not_big_file_code = why;
            break;
        }
        // A NAME.000 that is no regular file counts as empty, so it adds nothing to the totals.
        f.size = info.kind == HOST_KIND_FILE ? info.size : 0;
        f.device = info.device;
        f.inode = info.inode;
        f.modified = info.modified;
        // Sizes 100, 50 and 30 give offsets 0, 100 and 150.
        f.before = set->files.empty() ? 0 : set->files.back().before + set->files.back().size;
        set->files.push_back(f);
    }
    // With three files found, number 3 ended the set, so the search begins at 4. A name that
    // cannot be tested is passed over like an absent one, since this result is only a hint.
    if (count == 0) {
        // A big file after a gap is not part of the set; tell the caller.
        for (int i = (int)set->files.size() + 1; i < LAYOUT_MAX_BIG_FILES; ++i) {
            std::string reach = host_reach_as_dos(big_file_name(text, i));
            if (host_exists_dos(tree, reach.c_str()) != HOST_PRESENT) continue;
            // What is no big file is not one left out either.
            if (host_stat(host_map_dos_path(tree, reach.c_str()).c_str(), true).kind != HOST_KIND_FILE) continue;
            set->beyond_gap = i;
            break;
        }
    }
    return SET_FOUND;
}

int set_count(const set_reader *set) { return (int)set->files.size(); }
// The index is not checked here or in the other accessors: it must be from 0 to set_count - 1.
const std::string &set_display_name(const set_reader *set, int index) { return set->files[(size_t)index].display; }
const std::string &set_file_name(const set_reader *set, int index) { return set->files[(size_t)index].name; }
int set_beyond_gap(const set_reader *set) { return set->beyond_gap; }

int set_not_big_file(const set_reader *set, int *code) {
    *code = set->not_big_file_code;
    return set->not_big_file;
}

// Both numbers must match, because an inode number is unique only within its device.
int set_holding(const set_reader *set, uint64_t device, uint64_t inode) {
    for (size_t i = 0; i < set->files.size(); ++i)
        if (set->files[i].device == device && set->files[i].inode == inode) return (int)i;
    return -1;
}

uint64_t set_size(const set_reader *set, int index) { return set->files[(size_t)index].size; }

uint64_t set_total_size(const set_reader *set) {
    uint64_t total = 0;
    for (const set_big_file &f : set->files) total += f.size;
    return total;
}

// Closing first lets a walk be started again from the beginning. The buffer is allocated on the
// first start and kept for later ones.
bool set_start(set_reader *set) {
    set_close(set);
    set->source.found = &set->files;
    set->source.directory = set->directory.get();
    if (!set->stream_buffer) set->stream_buffer.reset(new char[SET_STREAM_BUFFER]);
    set->source.buffer = set->stream_buffer.get();
    set->source.buffer_size = SET_STREAM_BUFFER;
    set->cursor.source = big_file_source_of(&set->source);
    return set_cursor_open(&set->cursor, 0, 0) == PART_OPENED;
}

void set_close(set_reader *set) { set_cursor_close(&set->cursor); }

// Sets only the list, the directory and the mode; both pointers are borrowed from the set.
void set_source_at_offsets(big_file_source *files, const set_reader *set) {
    files->found = &set->files;
    files->directory = set->directory.get();
    files->at_offsets = true;
}

// With sizes 100 and 50, 20 bytes into the second file gives 100 + 20 = 120. A negative current
// file counts nothing before it, and one past the last counts the whole set.
uint64_t set_bytes_done(const set_reader *set) {
    int at = set->cursor.current;
    uint64_t before = at < 0 ? 0 : at < set_count(set) ? set->files[(size_t)at].before : set_total_size(set);
    return before + set->cursor.data_in_current;
}
