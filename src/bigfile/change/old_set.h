// The set a command changes, read whole before anything is written: where
// each entry's compressed bytes lie, which host file each names, and which
// listed directories hold no entry. Entries that stay are copied from here
// as they are.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "bigfile/read/entry_decode.h"
#include "bigfile/pack/write_set.h"
#include "bigfile/read/inspect.h"

struct old_entry {
    std::string directory;    // the stored directory path, "" at the top
    std::string name;         // the stored file name
    std::string destination;  // the stored path
    int32_t length;
    entry_location at;
    std::string key;          // the host file it names (inspect_host_key)
};

struct old_set {
    inspect_set set;
    bool absent = false;  // no NAME.000: a set of no entries
    std::vector<old_entry> entries;
    std::vector<std::string> listed;  // the directory list as read
    std::vector<bool> holds_entries;  // for each listed directory
    // Each entry's data read again at its offsets, for a copy or a
    // comparison.
    std::unique_ptr<entry_source> source;
};

// Opens and reads the set named `name` (may_be_absent: a set that is not
// there is one of no entries). A set that cannot be read whole (an entry
// refused, data that runs out, a big file that cannot be read) is told and
// refused, as rewriting it would lose what lies past the fault. Returns the
// exit status: 0, or the failure's once it is told.
int old_set_read(old_set *old, const std::string &name, bool raw_names, bool quiet, bool may_be_absent,
                 const char *command);

// Lets the big files go, before the new set takes their names.
void old_set_close(old_set *old);

// The pack_copy_fn (ctx: the old_set) that copies entry `kept.id`.
bool old_set_copy(void *ctx, const pack_kept &kept, layout_writer *writer, layout_write_result *written,
                  failure *error);

// The size of the big files the set was cut into, as far as it shows: the
// largest of them when it has several, else the larger of NAME.000 and
// pack's default.
uint64_t old_set_volume_size(const old_set *old);
