// What list, test and extract share: the set named on the command line,
// opened for reading, its header, the entries chosen by pattern, and the
// walk from entry to entry that goes on past a bad entry wherever the layout
// still shows where the next one begins.
#pragma once
#include <string>
#include <vector>

#include "bigfile/pack/names.h"
#include "host/dos_tree.h"
#include "set/layout.h"
#include "set_files/set_reader.h"
#include "bigfile/options.h"
#include "bigfile/progress.h"
#include "bigfile/read/selection.h"

struct entry_outcome;
struct entry_location;

struct inspect_set {
    std::string name;  // as given, for reports
    bool raw_names = false;  // names as stored, not read in code page 437
    bool count_given = false;
    // A bare number just after NAME is the count (compare's DIR stands there).
    bool bare_count = true;
    bool quiet = false;  // errors alone: no summary, no progress
    selection chosen;
    // The command's view of the files below the current directory: the
    // set's big files and extract's destinations are reached through it.
    dos_tree tree{{HOST_NAMES_UTF8, BIGFILE_PREFIX}};
    set_reader reader;
    // The directory list as read (64 slots of 260 bytes) and its count.
    char table[LAYOUT_MAX_DIRECTORIES * LAYOUT_DIRECTORY_NAME_CAPACITY];
    int16_t count = 0;
    long position = 0;  // of the entry being walked in the set, from 1
    // Where the fields of the entry being walked begin and end: a big file
    // and the offset in it (the fields never span two).
    int fields_big_file = -1;
    uint64_t fields_start = 0, fields_end = 0;
    bool stop = false;  // set by a visit: the walk ends after its entry
    // list and test: what they print is their work, so the walk ends once
    // standard output cannot be written. extract goes on, so that the files
    // are those of a run whose output was read, for every -j.
    bool only_prints = false;
    progress_display progress;
    // The old big files kept aside in the set's directory have been told
    // of (tell_kept_aside) by the lock's checks of a change.
    bool kept_aside_told = false;
};

// The options of the commands that walk a set: --count (-n) and --exclude
// (-x, given once for each pattern). Ends with an entry whose name is null.
extern const option_def inspect_options[];

// Takes NAME, COUNT (--count, or a bare number just after NAME) and the
// patterns from the command line, and opens NAME.000. On failure prints the
// message and returns the exit status (usage or data error); 0 on success.
int inspect_open(inspect_set *set, const parsed_options &opts, const char *command);

// Opens the set of set->name as inspect_open does, with `count` big files
// (0: as many as there are). With `absent`, a set whose NAME.000 is not
// there is no failure: *absent is set and nothing is opened.
int inspect_open_set(inspect_set *set, int count, const char *command, bool *absent);

// Reads the header; false with *failure when it is broken (nothing after it
// can be found then).
bool inspect_read_header(inspect_set *set, std::string *failure);

// Passes over the data of a refused entry: false with *failure when the set
// cannot deliver it (then nothing after it can be found).
bool inspect_pass_over(inspect_set *set, int32_t length, std::string *failure);

// Finds where the data of the entry whose fields were just read lies, for
// a worker to read it there, and passes over it, so that the set stands at
// the next entry: false when the set cannot deliver all of it.
bool inspect_locate_data(inspect_set *set, int32_t length, entry_location *at);

// Why an entry failed, for a message (see entry_failure), with a hint when
// an explicit count may have cut the set short.
std::string inspect_entry_failure(const inspect_set *set, const entry_outcome &outcome);

// What a command does with one entry it takes. `refusal` is empty for an
// entry whose data follows, else why its fields were refused; its data has
// then been passed over already, and `pass_failure` says why that failed,
// which ends the walk. Returns the number of entries done, for the progress
// line.
typedef long (*inspect_visit)(void *ctx, const layout_entry &entry, const std::string &refusal,
                              const std::string &pass_failure);

// Walks the entries after the header, showing progress, up to the end of
// the set or an entry after which nothing more can be found (broken fields,
// an empty file name, data of an entry not taken that runs out). Visits the
// entries the patterns take and passes over the data of the others.
// Returns why the walk stopped before the set's end, or "" when it did not
// (or when a visit ended it by setting `stop`). An entry whose data runs
// out is told by its visit too: the walk's reason is that nothing after it
// can be found.
std::string inspect_walk(inspect_set *set, inspect_visit visit, void *ctx);

// After the walk: "no entry matches PATTERN" for each pattern that matched
// none; how many there were.
int inspect_report_unmatched(inspect_set *set);

// For a summary: ", 2 patterns matched no entry", or "" for none.
std::string inspect_unmatched_words(int unmatched);

// A stored path as extract writes it and mount shows it: each level in
// UTF-8, read in code page 437, or with `raw_names` its bytes as the host
// can name them (host_raw_name). UTF-8 of the code page holds no separator
// and no NUL, so the levels stay as stored.
std::string inspect_host_name(const char *stored, bool raw_names);
// Which host file the stored path names, as extract would write it: two
// paths name one file exactly when their keys agree (host/same_file.h).
std::string inspect_host_key(const dos_tree *tree, const char *stored, bool raw_names);
// A stored path as patterns match it: as list shows it, before it is made
// printable.
std::string inspect_matched_name(const char *stored, bool raw_names);

// Where the entry a visit is given lies, once its data has been passed
// over (by inspect_locate_data, or by the walk for a refused entry): its
// fields' big file and offset, where its first data byte is, and the last
// big file its data reaches (-1 for both when it has no data byte). A
// data that runs out reaches the big file where it ran out.
struct entry_places {
    int header_big_file;
    uint64_t header_offset;
    int data_big_file;
    uint64_t data_offset;
    int last_big_file;
};
entry_places inspect_entry_places(const inspect_set *set);

// Path of a directory-list slot.
const char *inspect_directory(const inspect_set *set, int index);
