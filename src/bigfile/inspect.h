// What list, test and extract share: the set named on the command line,
// opened for reading, its header, and the walk from entry to entry that
// goes on past a bad entry wherever the layout still shows where the next
// one begins.
#pragma once
#include <string>
#include <vector>

#include "set/layout.h"

// The directory list as read (64 slots of 260 bytes) and its count.
extern char inspect_table[LAYOUT_MAX_DIRECTORIES * LAYOUT_DIRECTORY_NAME_CAPACITY];
extern int16_t inspect_count;

// Finds the set of positional[0] with the optional count positional[1] and
// opens NAME.000. On failure prints the message and returns the exit status
// (usage or data error); 0 on success.
int inspect_open(const std::vector<std::string> &positional, const char *command);

// The set's name as given, for reports.
const std::string &inspect_name();

// Reads the header; false with *failure when it is broken (nothing after it
// can be found then).
bool inspect_read_header(std::string *failure);

enum inspect_step {
    INSPECT_ENTRY,     // fields read; the data follows
    INSPECT_REFUSED,   // fields read but refused (*failure says why); the
                       // data must be passed over with inspect_pass_over
    INSPECT_END,       // the set ended between entries
    INSPECT_STOP,      // broken fields or an unreadable big file: *failure
};
inspect_step inspect_next(layout_entry *entry, std::string *failure);

// Passes over the data of a refused entry: false with *failure when the set
// cannot deliver it (then nothing after it can be found).
bool inspect_pass_over(int32_t length, std::string *failure);

// What a command does with one entry. `refusal` is empty for an entry whose
// data follows, else why its fields were refused; its data has then been
// passed over already, and `pass_failure` says why that failed, which ends
// the walk. Returns the number of entries done, for the progress line.
typedef long (*inspect_visit)(const layout_entry &entry, const std::string &refusal,
                              const std::string &pass_failure);

// Walks the entries after the header, showing progress, up to the end of
// the set or an entry after which nothing more can be found. Returns why the
// entry fields stopped the walk, or "" when they did not.
std::string inspect_walk(inspect_visit visit);

// Path of a directory-list slot.
const char *inspect_directory(int index);
