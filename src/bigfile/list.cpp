// bigfile list NAME [COUNT] [--json]: every entry in stored order with its
// sizes (the decoded size found by decoding to nowhere), literal coding,
// dictionary size and the big file its data starts in; then the directory
// list and totals.
#include <cstdio>
#include <string>
#include <vector>

#include "set/set_reader.h"
#include "bigfile/commands.h"
#include "bigfile/entry_decode.h"
#include "bigfile/inspect.h"
#include "bigfile/json.h"
#include "bigfile/options.h"
#include "bigfile/progress.h"
#include "bigfile/report.h"

static const char list_help[] =
    "usage: bigfile list NAME [COUNT] [--json] [--quiet]\n"
    "\n"
    "Lists each entry of the set in stored order: its destination path as\n"
    "stored, the compressed and decoded sizes, the literal coding and\n"
    "dictionary size, and the big file in which its data starts; then the\n"
    "directory list and totals. --json prints the same as one JSON document\n"
    "(bytes of names from 0x80 up, and control bytes, as \\u00XX).\n"
    "Exit status 1 when an entry or the layout is broken.\n";

// The nullptr row ends the table; a 0 in the second column gives --json no short letter.
static const option_def list_options[] = {
    {"json", 0, false}, {"quiet", 'q', false}, {"help", 'h', false}, {nullptr, 0, false}};

// What both printers need of one entry, kept after the reader has moved on. An empty error marks a
// good entry; a row with an error counts as bad in the totals.
struct list_row {
    std::string path;
    int directory_index;
    int64_t compressed;
    int64_t decoded;        // -1 when it could not be decoded
    int coding_byte;
    int dictionary_byte;
    int big_file;           // where the data starts; -1 when none was read
    std::string error;
};

// One run of the command: the set and what was found in it.
struct list_run {
    inspect_set set;
    std::vector<list_row> rows;
    std::string stopped;  // why the walk stopped before the set's end
};

// Turns one entry into one row, whether it was refused, failed to decode or is good, so that a
// broken entry still shows up in the listing.
static long list_visit(void *ctx, const layout_entry &entry, const std::string &refusal,
                       const std::string &pass_failure) {
    list_run *l = static_cast<list_run *>(ctx);
    set_reader *reader = &l->set.reader;
    // The -1 values stand until decoding supplies better ones. A refused entry keeps them for the
    // decoded size, coding and dictionary, while its compressed length stays as stored, even if
    // negative.
    list_row row{entry.destination, entry.directory_index, entry.compressed_length, -1, -1, -1, -1, ""};
    if (!refusal.empty()) {
        row.error = refusal;
        row.big_file = set_data_first_big_file(reader);
        // The walk ends after this visit without returning this reason, so it has to be recorded
        // here.
        if (!pass_failure.empty()) l->stopped = pass_failure;
    } else {
        // Decoding also moves the reader over the data: the walk reads the next entry's fields
        // right after this visit returns.
        entry_outcome outcome = decode_entry_data(reader, entry.compressed_length, nullptr, nullptr);
        row.coding_byte = outcome.coding_byte;
        row.dictionary_byte = outcome.dictionary_byte;
        row.big_file = outcome.first_big_file;
        // A failed decode leaves -1 in place, so a partial size is neither shown nor added to the
        // totals.
        if (entry_good(reader, outcome)) row.decoded = (int64_t)outcome.decoded;
        else row.error = entry_failure(reader, outcome);
        // Past the last big file nothing more can be found.
        if (set_data_status(reader) != SET_DATA_OK) l->stopped = row.error;
    }
    l->rows.push_back(row);
    return (long)l->rows.size();
}

// Fills the rows and the stop reason. A broken header leaves the rows empty and only the reason
// set; the caller prints the listing all the same.
static void walk_set(list_run *l) {
    if (!inspect_read_header(&l->set, &l->stopped)) return;
    std::string fields = inspect_walk(&l->set, list_visit, l);
    // An empty result must not be copied: the walk also returns "" when unreadable data ended it,
    // and list_visit has then already stored the reason.
    if (!fields.empty()) l->stopped = fields;
}

struct list_totals {
    long bad = 0;
    uint64_t compressed = 0, decoded = 0;
};

static list_totals add_up(const list_run *l) {
    list_totals t;
    for (const list_row &r : l->rows) {
        // A refused entry may hold a negative length; cast to unsigned, -1 would add
        // 18446744073709551615, so it counts as 0.
        t.compressed += (uint64_t)(r.compressed < 0 ? 0 : r.compressed);
        if (r.decoded >= 0) t.decoded += (uint64_t)r.decoded;
        if (!r.error.empty()) ++t.bad;
    }
    return t;
}

static std::string big_file_shown(const list_run *l, int index) {
    return index < 0 ? "-" : set_file_name(&l->set.reader, index);
}

static void print_text(list_run *l) {
    const set_reader *reader = &l->set.reader;
    progress_display *shown = &l->set.progress;
    // 4 is the length of the heading PATH, the narrowest the column may be.
    size_t width = 4;
    // Measured on the printable form, because that is what gets printed and its length may differ
    // from the raw name's.
    for (const list_row &r : l->rows) width = std::max(width, printable(r.path).size());
    say(shown, "%-*s %10s %10s %-6s %5s  %s\n", (int)width, "PATH", "COMPRESSED", "DECODED", "CODING", "DICT",
        "STARTS IN");
    for (const list_row &r : l->rows) {
        const char *coding = coding_name(r.coding_byte);
        // A size of 0 means that no dictionary size is known, and is shown as "-".
        unsigned dict = dictionary_size(r.dictionary_byte);
        std::string decoded = r.decoded >= 0 ? std::to_string(r.decoded) : "-";
        std::string dict_text = dict ? std::to_string(dict) : "-";
        say(shown, "%-*s %10lld %10s %-6s %5s  %s%s%s\n", (int)width, printable(r.path).c_str(), (long long)r.compressed,
            decoded.c_str(), coding ? coding : "-", dict_text.c_str(), big_file_shown(l, r.big_file).c_str(),
            r.error.empty() ? "" : "  error: ", r.error.c_str());
    }
    say(shown, "\ndirectories (%d):\n", (int)l->set.count);
    // Shown numbered from 1, though the table is indexed from 0.
    for (int i = 0; i < l->set.count; ++i)
        say(shown, "%4d  %s\n", i + 1, printable(inspect_directory(&l->set, i)).c_str());
    list_totals t = add_up(l);
    say(shown, "\n%s (%ld bad), %llu bytes compressed, %llu bytes decoded, %s of %llu bytes\n",
        count_of(l->rows.size(), "entry", "entries").c_str(), t.bad, (unsigned long long)t.compressed,
        (unsigned long long)t.decoded,
        count_of((unsigned long long)set_count(reader), "big file", "big files").c_str(),
        (unsigned long long)set_total_size(reader));
    if (!l->stopped.empty()) say(shown, "stopped: %s\n", l->stopped.c_str());
}

// Builds the whole document in memory and prints it in one call. The names go through json_string
// raw, not through printable, so that their bytes can be recovered.
static void print_json(list_run *l) {
    const set_reader *reader = &l->set.reader;
    std::string out = "{\"set\": " + json_string(l->set.name) + ",\n \"big_files\": [";
    // The separator goes before each item but the first, so an empty list comes out as [] and no
    // comma trails.
    for (int i = 0; i < set_count(reader); ++i)
        out += std::string(i ? ", " : "") + "{\"name\": " + json_string(set_display_name(reader, i)) +
               ", \"size\": " + std::to_string(set_size(reader, i)) + "}";
    out += "],\n \"entries\": [";
    for (size_t i = 0; i < l->rows.size(); ++i) {
        const list_row &r = l->rows[i];
        const char *coding = coding_name(r.coding_byte);
        unsigned dict = dictionary_size(r.dictionary_byte);
        // Unknown values become null, so a reader of the JSON need not know about -1. The
        // directory index and compressed length are written as stored, even for a refused entry.
        out += std::string(i ? ",\n  " : "\n  ") + "{\"path\": " + json_string(r.path) +
               ", \"directory_index\": " + std::to_string(r.directory_index) +
               ", \"compressed\": " + std::to_string(r.compressed) +
               ", \"decoded\": " + (r.decoded >= 0 ? std::to_string(r.decoded) : "null") +
               ", \"coding\": " + (coding ? json_string(coding) : "null") +
               ", \"dictionary\": " + (dict ? std::to_string(dict) : "null") +
               ", \"big_file\": " + (r.big_file >= 0 ? std::to_string(r.big_file) : "null") +
               ", \"error\": " + (r.error.empty() ? "null" : json_string(r.error)) + "}";
    }
    out += "],\n \"directories\": [";
    for (int i = 0; i < l->set.count; ++i)
        out += std::string(i ? ", " : "") + json_string(inspect_directory(&l->set, i));
    list_totals t = add_up(l);
    out += "],\n \"totals\": {\"entries\": " + std::to_string(l->rows.size()) + ", \"bad\": " + std::to_string(t.bad) +
           ", \"compressed\": " + std::to_string(t.compressed) + ", \"decoded\": " + std::to_string(t.decoded) +
           ", \"big_files\": " + std::to_string(set_count(reader)) +
           ", \"bytes\": " + std::to_string(set_total_size(reader)) +
           "},\n \"stopped\": " + (l->stopped.empty() ? "null" : json_string(l->stopped)) + "}\n";
    // Passed as an argument, not as the format, since a name may contain a percent sign.
    say(&l->set.progress, "%s", out.c_str());
}

// Walks the set completely before printing anything: the column width and the totals need all the
// rows, and the exit status depends on them too.
int command_list(int argc, char **argv) {
    parsed_options opts;
    std::string error;
    if (!parse_options(argc, argv, 0, list_options, &opts, &error)) return usage_error("list", error);
    if (opts.has("help")) {
        fputs(list_help, stdout);
        return 0;
    }
    list_run l;
    progress_setup(&l.set.progress, opts.has("quiet"));
    // A nonzero status means that inspect_open has already printed its message, so nothing is
    // added here.
    if (int status = inspect_open(&l.set, opts.positional, "list")) return status;
    walk_set(&l);
    // The printers still ask the reader for the count, names and sizes of the big files, so those
    // must outlast the close.
    set_close(&l.set.reader);
    if (opts.has("json")) print_json(&l);
    else print_text(&l);
    // Both checks are needed: a broken header gives no rows and so no bad ones, yet must not
    // return 0, while a refused entry that was passed over leaves the stop reason empty.
    return l.stopped.empty() && add_up(&l).bad == 0 ? 0 : EXIT_DATA_ERROR;
}
