#include "bigfile/read/inspect.h"

#include <cerrno>
#include <cstring>

#include "text/cp437.h"
#include "set/paths.h"
#include "host/host.h"
#include "host/host_paths.h"
#include "host/same_file.h"
#include "bigfile/commands.h"
#include "bigfile/pack/kept_aside.h"
#include "bigfile/read/entry_decode.h"
#include "bigfile/failure.h"
#include "bigfile/out_of_memory.h"
#include "bigfile/options.h"
#include "bigfile/progress.h"
#include "bigfile/report.h"
#include "bigfile/set_name.h"

const option_def inspect_options[] = {{"count", 'n', true}, {"exclude", 'x', true}, {nullptr, 0, false}};

static bool all_digits(const std::string &text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// NAME's directory as the user wrote it ("." for none).
static std::string directory_of(const std::string &name) {
    std::string dir = host_parent_path(name);
    return dir.empty() ? "." : dir;
}

// "G.001 is a directory, not a big file": what stands at a big file's name
// instead of one (set_reader.h).
static std::string not_big_file(const std::string &name, int index, int code) {
    return big_file_name(name, index) + (code == EISDIR ? " is a directory" : " is a device, a FIFO or a socket") +
           ", not a big file";
}

// Why set_find found no set: a big file that is not there or that is no
// file, a test that failed (a directory on the way that may not be
// searched, most often), or a directory whose names cannot be read.
static failure lookup_failure(const std::string &name, int count, set_find_result found, int missing, int code) {
    out_of_memory_if(code);
    if (found == SET_CANNOT_LIST) return failure{"cannot read directory", directory_of(name), code};
    if (found == SET_CANNOT_TELL && code == EACCES) return failure{"cannot search", directory_of(name), code};
    if (found == SET_CANNOT_TELL) return failure{"cannot look up", big_file_name(name, missing), code};
    if (missing == 0) return failure{"no big file", big_file_name(name, 0), code};
    std::string what = found == SET_NOT_BIG_FILE ? not_big_file(name, missing, code)
                                                 : big_file_name(name, missing) + " is missing";
    return refused(what + " (the count says " + std::to_string(count) + ")");
}

int inspect_open(inspect_set *set, const parsed_options &opts, const char *command) {
    set->quiet = opts.has("quiet");
    progress_setup(&set->progress, set->quiet);
    set->raw_names = opts.has("raw-names");
    // --file NAME (tar's -f) names the set; the arguments are what follows it.
    std::vector<std::string> positional = opts.positional;
    if (opts.has("file")) positional.insert(positional.begin(), opts.given.at("file"));
    if (positional.empty()) return usage_error(command, std::string(command) + " needs the NAME of a set");
    // Without --count, a bare number just after NAME is the count; with it,
    // every argument after NAME is a pattern.
    bool bare_count = set->bare_count && !opts.has("count") && positional.size() > 1 && all_digits(positional[1]);
    unsigned long long count = 0;
    if (opts.has("count") || bare_count) {
        if (!parse_number(bare_count ? positional[1] : opts.given.at("count"), 1, LAYOUT_MAX_BIG_FILES, &count))
            return usage_error(command, "COUNT must be a number from 1 to 1000");
        set->count_given = true;
    }
    std::vector<std::string> patterns(positional.begin() + (bare_count ? 2 : 1), positional.end());
    std::string error;
    if (!check_pattern_arguments(patterns, &error)) return usage_error(command, error);
    std::vector<std::string> excludes;
    if (opts.every.count("exclude")) excludes = opts.every.at("exclude");
    selection_setup(&set->chosen, patterns, excludes);

    set->name = set_name_argument(positional[0]);
    return inspect_open_set(set, (int)count, command, nullptr);
}

int inspect_open_set(inspect_set *set, int count, const char *command, bool *absent) {
    set_reader *reader = &set->reader;
    // Told even with --quiet: they may be the only copies of a set's big files.
    if (!set->kept_aside_told) tell_kept_aside_of(set->quiet ? nullptr : &set->progress, set->name);
    int missing = 0, code = 0;
    set_find_result found = set_find(reader, &set->tree, set->name.c_str(), count, &missing, &code);
    if (found == SET_BAD_NAME)
        return usage_error(command, "cannot use \"" + printable(set->name) + "\" as a set name");
    if (absent) *absent = found == SET_MISSING && missing == 0;
    if (absent && *absent) return 0;
    if (found != SET_FOUND) {
        std::string why = failure_words(lookup_failure(set->name, count, found, missing, code));
        complain(&set->progress, "%s\n", why.c_str());
        return EXIT_DATA_ERROR;
    }
    int stop_code = 0, stop = set_not_big_file(reader, &stop_code);
    if (stop >= 0)
        warn(&set->progress, "%s: the set ends at %s\n", printable(not_big_file(set->name, stop, stop_code)).c_str(),
             printable(big_file_name(set->name, stop - 1)).c_str());
    if (set_beyond_gap(reader) >= 0)
        warn(&set->progress, "%s lies after %s%s and is not part of the set\n",
             printable(big_file_name(set->name, set_beyond_gap(reader))).c_str(), stop >= 0 ? "" : "the missing ",
             printable(big_file_name(set->name, set_count(reader))).c_str());
    if (!set_start(reader)) {
        failure unopened = failed_call("cannot open", set_display_name(reader, 0));
        complain(&set->progress, "%s\n", failure_words(unopened).c_str());
        return EXIT_DATA_ERROR;
    }
    return 0;
}

// Fields or a header cut short by a read that failed are no fault of the
// set's: then *failure says that the read failed, and why.
static bool read_failed(const inspect_set *set, std::string *failure) {
    const set_cursor &c = set->reader.cursor;
    if (!c.source.calls || !source_failed(&c.source)) return false;
    ::failure unread{"read error in", set_display_name(&set->reader, c.current), source_error(&c.source)};
    *failure = failure_words(unread);
    return true;
}

bool inspect_read_header(inspect_set *set, std::string *failure) {
    int failed_slot = 0;
    set->count = 0;
    layout_result r = layout_read_directories(&set->reader.cursor.source, set->table, &set->count, &failed_slot);
    if (r == LAYOUT_OK) return true;
    if (read_failed(set, failure)) {
        set->count = 0;
        return false;
    }
    *failure = std::string(layout_result_words(r)) + " in the header of " + printable(set_display_name(&set->reader, 0));
    if (r == LAYOUT_UNSAFE_DIR) *failure += ": " + printable(inspect_directory(set, failed_slot));
    if (r == LAYOUT_TOO_MANY_DIRS) *failure += " (" + std::to_string(set->count) + ")";
    set->count = 0;  // the slots after the failure are not filled
    return false;
}

enum inspect_step {
    INSPECT_ENTRY,     // fields read; the data follows
    INSPECT_REFUSED,   // fields read but refused (*failure says why); the
                       // data must be passed over with inspect_pass_over
    INSPECT_END,       // the set ended between entries
    INSPECT_STOP,      // broken fields or an unreadable big file: *failure
};

static inspect_step next_entry(inspect_set *set, layout_entry *entry, std::string *failure) {
    set_reader *reader = &set->reader;
    layout_result why = LAYOUT_OK;
    set_entry_result r = set_read_entry(&reader->cursor, set->table, set->count, entry, &why);
    switch (r) {
    case SET_ENTRY_OK: break;
    case SET_ENTRY_BAD:
        if (read_failed(set, failure)) return INSPECT_STOP;
        break;
    case SET_ENTRY_END: return INSPECT_END;
    case SET_ENTRY_OPEN_FAILED:
        *failure = failure_words(::failure{set_entry_result_words(r), set_display_name(reader, reader->cursor.current),
                                           reader->cursor.error});
        return INSPECT_STOP;
    }
    // An empty name ends the walk as a cut-off one does: it names no file,
    // and it is what zero bytes read as, entry after entry, without end.
    bool whole = r == SET_ENTRY_OK || layout_can_go_on(why, *entry);
    if (whole && entry->file_name[0] == '\0') {
        *failure = "empty file name in " + printable(set_display_name(reader, reader->cursor.current));
        return INSPECT_STOP;
    }
    if (r == SET_ENTRY_OK) return INSPECT_ENTRY;
    *failure = layout_result_words(why);
    if (layout_can_go_on(why, *entry)) return INSPECT_REFUSED;
    *failure += " in " + printable(set_display_name(reader, reader->cursor.current));
    return INSPECT_STOP;
}

// The words for data that stopped, with the hint that an explicit count
// may have left big files out.
static std::string data_failure(const inspect_set *set) {
    std::string why = set_data_words(&set->reader);
    if (set->count_given && set_data_status(&set->reader.cursor) == SET_DATA_RAN_OUT) why += " (COUNT may be too small)";
    return why;
}

bool inspect_pass_over(inspect_set *set, int32_t length, std::string *failure) {
    set_data_begin(&set->reader.cursor, length);
    set_data_skip(&set->reader.cursor);
    if (set_data_status(&set->reader.cursor) == SET_DATA_OK) return true;
    *failure = data_failure(set);
    return false;
}

bool inspect_locate_data(inspect_set *set, int32_t length, entry_location *at) {
    set_cursor *cursor = &set->reader.cursor;
    set_data_begin(cursor, length);
    set_data_position(cursor, &at->big_file, &at->offset);
    at->length = (uint32_t)(length < 0 ? 0 : length);
    set_data_skip(cursor);
    return set_data_status(cursor) == SET_DATA_OK;
}

std::string inspect_entry_failure(const inspect_set *set, const entry_outcome &outcome) {
    if (set_data_status(&set->reader.cursor) != SET_DATA_OK) return data_failure(set);
    return entry_failure(&set->reader, outcome);
}

// The entry's fields were just read whole: they end where the cursor
// stands, in the big file it reads.
static void note_fields(inspect_set *set, const layout_entry &entry) {
    uint64_t end = 0;
    set_data_position(&set->reader.cursor, &set->fields_big_file, &end);
    uint64_t size = 1 + strlen(entry.file_name) + 1 + LAYOUT_LENGTH_BYTES;
    set->fields_end = end;
    set->fields_start = end >= size ? end - size : 0;
}

entry_places inspect_entry_places(const inspect_set *set) {
    const set_cursor &c = set->reader.cursor;
    entry_places at{set->fields_big_file, set->fields_start, -1, 0, -1};
    int first = set_data_first_big_file(&c);
    if (first < 0) return at;
    at.data_big_file = first;
    // The data may begin at the end of the fields' big file, in the next one.
    at.data_offset = first == set->fields_big_file ? set->fields_end : 0;
    at.last_big_file = set_data_status(&c) == SET_DATA_OK ? c.current : set_data_failed_big_file(&c);
    return at;
}

std::string inspect_walk(inspect_set *set, inspect_visit visit, void *ctx) {
    progress_start(&set->progress, set_total_size(&set->reader), -1);
    std::string stopped;
    layout_entry entry;
    std::string failure;
    long done = 0;
    set->position = 0;
    set->stop = false;
    for (;;) {
        inspect_step step = next_entry(set, &entry, &failure);
        if (step == INSPECT_END) break;
        if (step == INSPECT_STOP) {
            stopped = failure;
            break;
        }
        ++set->position;
        note_fields(set, entry);
        // Patterns are given as the names are shown.
        std::string shown = inspect_matched_name(entry.destination, set->raw_names);
        bool taken = selection_takes(&set->chosen, shown.c_str());
        if (step == INSPECT_REFUSED || !taken) {
            std::string pass_failure;
            bool passed = inspect_pass_over(set, entry.compressed_length, &pass_failure);
            if (taken) done = visit(ctx, entry, failure, pass_failure);
            if (!passed) stopped = pass_failure;
            if (!passed || set->stop || (set->only_prints && standard_output_failed())) break;
            progress_update(&set->progress, set_bytes_done(&set->reader), done);
            continue;
        }
        done = visit(ctx, entry, "", "");
        progress_update(&set->progress, set_bytes_done(&set->reader), done);
        if (set_data_status(&set->reader.cursor) != SET_DATA_OK) {
            stopped = data_failure(set);  // nothing after it can be found
            break;
        }
        if (set->stop) break;
        if (set->only_prints && standard_output_failed()) break;  // what is left would go unsaid
    }
    progress_end(&set->progress);
    return stopped;
}

int inspect_report_unmatched(inspect_set *set) {
    const selection &s = set->chosen;
    int unmatched = 0;
    for (size_t i = 0; i < s.patterns.size(); ++i)
        if (!s.matched[i]) {
            complain(&set->progress, "no entry matches %s\n", printable(s.patterns[i]).c_str());
            ++unmatched;
        }
    return unmatched;
}

std::string inspect_unmatched_words(int unmatched) {
    if (unmatched == 0) return "";
    return ", " + count_of((unsigned long long)unmatched, "pattern", "patterns") + " matched no entry";
}

const char *inspect_directory(const inspect_set *set, int index) {
    return set->table + index * LAYOUT_DIRECTORY_NAME_CAPACITY;
}

std::string inspect_host_name(const char *stored, bool raw_names) {
    return raw_names ? host_raw_name(stored) : cp437_to_utf8(stored);
}

std::string inspect_host_key(const dos_tree *tree, const char *stored, bool raw_names) {
    return host_dos_path_key(tree, inspect_host_name(stored, raw_names).c_str());
}

std::string inspect_matched_name(const char *stored, bool raw_names) {
    return raw_names ? stored : cp437_to_utf8(stored);
}
