/*
 * Reads a set from end to end into a list of entries with the place of their compressed bytes,
 * then copies those bytes on request into a new set. old_set_read opens the set and walks it with
 * note_entry, which fills the list and stops at the first fault; one fault refuses the whole set.
 * Copies go through a source set up on the same open reader, so the order is read, copy, close. An
 * entry is known afterwards by its index in the list.
 */
#include "bigfile/change/old_set.h"

#include "set_files/set_reader.h"
#include "bigfile/commands.h"
#include "bigfile/pack/settings.h"
#include "bigfile/report.h"

// What the walk over the old set found.
struct old_walk {
    old_set *old;
    std::string fault;  // why the set cannot be read whole
};

// Returns the number of entries noted so far, a refused one not counted. An entry whose data
// cannot be located is still pushed, but the fault it sets makes old_set_read refuse the set.
static long note_entry(void *ctx, const layout_entry &entry, const std::string &refusal,
                       const std::string &pass_failure) {
    old_walk *w = static_cast<old_walk *>(ctx);
    old_set *old = w->old;
    inspect_set *set = &old->set;
    std::string shown = shown_name(entry.destination, set->raw_names);
    if (!refusal.empty()) {
        w->fault = "entry " + std::to_string(set->position) + ", " + shown + ": " + refusal +
                   (pass_failure.empty() ? "" : "; " + pass_failure);
        set->stop = true;
        return (long)old->entries.size();
    }
    old_entry e;
    e.name = entry.file_name;
    e.destination = entry.destination;
    // The stored index counts from 1, with 0 for the top: 3 becomes 2, while 0 becomes -1, which
    // leaves the directory "" and marks no listed one.
    int index = entry.directory_index - 1;  // the readers took it: 0 or a listed one
    if (index >= 0 && index < set->count) {
        e.directory = inspect_directory(set, index);
        old->holds_entries[(size_t)index] = true;
    }
    e.length = entry.compressed_length;
    // Update looks this key up among the walked files, and two entries may share one.
    e.key = inspect_host_key(&set->tree, entry.destination, set->raw_names);
    // The location is taken while the walk stands at this entry; old_set_copy later starts from it
    // without walking again.
    if (!inspect_locate_data(set, entry.compressed_length, &e.at)) {
        w->fault = "entry " + std::to_string(set->position) + ", " + shown + ": " + inspect_entry_failure(set, entry_outcome{});
        set->stop = true;
    }
    old->entries.push_back(e);
    return (long)old->entries.size();
}

int old_set_read(old_set *old, const std::string &name, bool raw_names, bool quiet, bool may_be_absent,
                 const char *command) {
    inspect_set *set = &old->set;
    set->name = name;
    set->raw_names = raw_names;
    set->quiet = quiet;
    progress_setup(&set->progress, quiet);
    if (int status = inspect_open_set(set, 0, command, may_be_absent ? &old->absent : nullptr)) return status;
    // An absent set succeeds with no entries and no source, which is why old_set_close tests for
    // both.
    if (old->absent) return 0;
    std::string fault;
    if (inspect_read_header(set, &fault)) {
        for (int i = 0; i < set->count; ++i) old->listed.push_back(inspect_directory(set, i));
        // Sized before the walk, because note_entry writes into it by directory index.
        old->holds_entries.assign(old->listed.size(), false);
        old_walk w{old, ""};
        fault = inspect_walk(set, note_entry, &w);
        // A fault of the walk itself is told first; the one note_entry left is used only when the
        // walk reports none.
        if (fault.empty()) fault = w.fault;
    }
    if (!fault.empty()) {
        complain(&set->progress, "%s cannot be read whole, so it is not changed: %s\n", printable(name).c_str(),
                 fault.c_str());
        set_close(&set->reader);
        return EXIT_DATA_ERROR;
    }
    old->source.reset(new entry_source);
    entry_source_setup(old->source.get(), &set->reader);
    return 0;
}

void old_set_close(old_set *old) {
    // The source was set up on the reader, so it is closed before it.
    if (old->source) entry_source_close(old->source.get());
    old->source.reset();
    if (!old->absent) set_close(&old->set.reader);
}

// False has two causes: a failed read fills *error, while a failed write leaves *error alone and
// shows in *written. An entry of length 0 writes nothing and leaves *written as the caller set it.
bool old_set_copy(void *ctx, const pack_kept &kept, layout_writer *writer, layout_write_result *written,
                  failure *error) {
    old_set *old = static_cast<old_set *>(ctx);
    const old_entry &e = old->entries[kept.id];
    set_cursor *cursor = &old->source->cursor;
    // The cursor and buffer belong to the one source of this old_set, so two copies from it must
    // not overlap.
    set_data_begin_at(cursor, e.at.big_file, e.at.offset, e.length);
    unsigned char *buffer = reinterpret_cast<unsigned char *>(old->source->buffer);
    for (int64_t left = e.length; left > 0;) {
        // Only the last read may be smaller than the buffer: a length of two buffers and 10 bytes
        // is read as full, full, 10.
        size_t want = left < (int64_t)sizeof old->source->buffer ? (size_t)left : sizeof old->source->buffer;
        size_t got = set_data_read(cursor, buffer, want);
        if (got != want) {
            entry_read_result read{set_data_status(cursor), set_data_failed_big_file(cursor), cursor->error};
            *error = refused(entry_read_failure(&old->set.reader, read));
            return false;
        }
        *written = layout_write_data(writer, buffer, got);
        if (*written != LAYOUT_WRITE_OK) return false;
        left -= (int64_t)got;
    }
    return true;
}

uint64_t old_set_volume_size(const old_set *old) {
    if (old->absent) return DEFAULT_BIG_FILE_SIZE;
    const set_reader *reader = &old->set.reader;
    uint64_t largest = 0;
    for (int i = 0; i < set_count(reader); ++i) largest = std::max(largest, set_size(reader, i));
    // Big files of 300000, 300000 and 90000 bytes give 300000, the last being just the remainder.
    // A lone file of 90000 does not show its cut, so the default is used; a lone one above the
    // default gives its own size.
    return set_count(reader) > 1 || largest > DEFAULT_BIG_FILE_SIZE ? largest : DEFAULT_BIG_FILE_SIZE;
}
