/*
 * Opens one set, reads its directory list and walks its entries in stored order, handing each to a
 * visitor. The calls must run inspect_open, inspect_read_header, inspect_walk: they share the set
 * reader's position, and the header fills the table and count that are passed to every entry read.
 * The name, table and count are file-wide, so only one set can be inspected at a time.
 */
#include "set/paths.h"
#include "bigfile/inspect.h"

#include "set/set_reader.h"
#include "bigfile/commands.h"
#include "bigfile/entry_decode.h"
#include "bigfile/options.h"
#include "bigfile/progress.h"
#include "bigfile/report.h"

char inspect_table[LAYOUT_MAX_DIRECTORIES * LAYOUT_DIRECTORY_NAME_CAPACITY];
int16_t inspect_count;
static std::string set_name;

int inspect_open(const std::vector<std::string> &positional, const char *command) {
    if (positional.empty() || positional.size() > 2)
        return usage_error(command, std::string(command) + " takes NAME and an optional COUNT");
    // 0 can only mean that COUNT was left out, since a given one is accepted from 1 up.
    unsigned long long count = 0;
    if (positional.size() == 2 && !parse_number(positional[1], 1, LAYOUT_MAX_BIG_FILES, &count))
        return usage_error(command, "COUNT must be a number from 1 to 1000");
    set_name = positional[0];
    int missing = 0;
    switch (set_find(set_name.c_str(), (int)count, &missing)) {
    case SET_FOUND: break;
    case SET_BAD_NAME: return usage_error(command, "cannot use \"" + set_name + "\" as a set name");
    case SET_MISSING:
        if (missing == 0) complain("no big file %s\n", big_file_name(set_name, 0).c_str());
        else complain("%s is missing (the count says %llu)\n", big_file_name(set_name, missing).c_str(), count);
        return EXIT_DATA_ERROR;
    }
    // Big files are numbered from 0, so the count is also the number of the first missing one:
    // with .000, .001 and .003 present it is 2, and the warning names .003 after the missing .002.
    if (set_beyond_gap() >= 0)
        complain("warning: %s lies after the missing %s and is not part of the set\n",
                 big_file_name(set_name, set_beyond_gap()).c_str(), big_file_name(set_name, set_count()).c_str());
    if (!set_start()) {
        complain("cannot open %s\n", set_display_name(0).c_str());
        return EXIT_DATA_ERROR;
    }
    return 0;
}

const std::string &inspect_name() { return set_name; }

bool inspect_read_header(std::string *failure) {
    int failed_slot = 0;
    inspect_count = 0;
    layout_result r = layout_read_directories(set_stream(), inspect_table, &inspect_count, &failed_slot);
    if (r == LAYOUT_OK) return true;
    *failure = std::string(layout_result_words(r)) + " in the header of " + set_display_name(0);
    if (r == LAYOUT_UNSAFE_DIR) *failure += ": " + printable(inspect_directory(failed_slot));
    // Must run before the count is reset below, or the message would show 0.
    if (r == LAYOUT_TOO_MANY_DIRS) *failure += " (" + std::to_string(inspect_count) + ")";
    inspect_count = 0;  // the slots after the failure are not filled
    return false;
}

inspect_step inspect_next(layout_entry *entry, std::string *failure) {
    layout_result why = LAYOUT_OK;
    switch (set_read_entry(inspect_table, inspect_count, entry, &why)) {
    case SET_ENTRY_OK: return INSPECT_ENTRY;
    case SET_ENTRY_END: return INSPECT_END;
    case SET_ENTRY_OPEN_FAILED:
        *failure = "cannot open " + set_display_name(set_current());
        return INSPECT_STOP;
    case SET_ENTRY_BAD: break;
    }
    *failure = layout_result_words(why);
    // Refused fields may still give a usable data length; then the caller can pass over the data
    // and reach the next entry.
    if (layout_can_go_on(why, *entry)) return INSPECT_REFUSED;
    *failure += " in " + set_display_name(set_current());
    return INSPECT_STOP;
}

bool inspect_pass_over(int32_t length, std::string *failure) {
    set_data_begin(length);
    set_data_skip();
    if (set_data_status() == SET_DATA_OK) return true;
    *failure = entry_failure(entry_outcome{0, 0, -1, -1, -1, false});
    return false;
}

std::string inspect_walk(inspect_visit visit) {
    progress_start(set_total_size(), -1);
    std::string stopped;
    layout_entry entry;
    std::string failure;
    for (;;) {
        inspect_step step = inspect_next(&entry, &failure);
        if (step == INSPECT_END) break;
        if (step == INSPECT_STOP) {
            stopped = failure;
            break;
        }
        if (step == INSPECT_REFUSED) {
            std::string pass_failure;
            // Passed over before the visit, so that the visitor gets both reasons in one call. A
            // failure here ends the walk but is not returned: only the visitor learns of it.
            bool passed = inspect_pass_over(entry.compressed_length, &pass_failure);
            visit(entry, failure, pass_failure);
            if (!passed) break;
            continue;
        }
        progress_update(set_bytes_done(), visit(entry, "", ""));
        if (set_data_status() != SET_DATA_OK) break;  // nothing after it can be found
    }
    progress_end();
    return stopped;
}

// Slots have a fixed width: with 260 bytes each, index 2 begins at byte 520. The index is not
// checked here.
const char *inspect_directory(int index) { return inspect_table + index * LAYOUT_DIRECTORY_NAME_CAPACITY; }
