// bigfile list NAME [COUNT] [PATTERN...] [--json]: each entry taken, in
// stored order, with its sizes (the decoded size found by decoding to
// nowhere, by the decode pool's workers), the ratio, literal coding,
// dictionary size and the big file its data starts in; then the directory
// list and totals. Rows are printed in stored order as they are decoded.
// With --names, the paths alone, found without decoding.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "set_files/set_reader.h"
#include "bigfile/commands.h"
#include "bigfile/read/decode_jobs.h"
#include "bigfile/read/entry_decode.h"
#include "bigfile/failure.h"
#include "bigfile/read/inspect.h"
#include "bigfile/read/json.h"
#include "bigfile/options.h"
#include "bigfile/progress.h"
#include "bigfile/read/ratio.h"
#include "bigfile/report.h"

static const char list_help[] =
    "usage: bigfile list NAME [COUNT] [PATTERN...] [-x PATTERN]... [--json]\n"
    "                    [-1 | -v] [-j N] [--raw-names] [--quiet]\n"
    "\n"
    "Lists each entry of the set in stored order, or those a PATTERN\n"
    "selects: its destination path, the compressed and decoded sizes, the\n"
    "ratio (the share of the decoded size saved), the literal coding and\n"
    "dictionary size, and the big file in which its data starts; then the\n"
    "directory list and the totals of the entries listed. Names are read in\n"
    "code page 437 and shown in UTF-8, or as stored with --raw-names. Exit\n"
    "status 1 when an entry or the layout is broken, or a PATTERN matches no\n"
    "entry.\n"
    "  -f NAME, --file NAME     the set NAME, as tar names it (then every argument\n"
    "                           is a COUNT or PATTERN)\n"
    "  -n N, --count N          the set is N big files; every argument after\n"
    "                           NAME is then a PATTERN\n"
    "  -x PATTERN, --exclude PATTERN\n"
    "                           leave out the entries PATTERN matches (once for\n"
    "                           each PATTERN)\n"
    "  --json                   the same as one JSON document (with --raw-names,\n"
    "                           bytes of names from 0x80 up, and control bytes,\n"
    "                           as \\u00XX)\n"
    "  -v, --verbose            also where the entry's header (its fields) and its\n"
    "                           data begin, as big file and offset, and the last\n"
    "                           big file its data reaches (--json has them\n"
    "                           always)\n"
    "  -1, --names              only the paths, one a line, as the rows show\n"
    "                           them: nothing is decoded, so the exit status\n"
    "                           and the messages (on standard error) tell only\n"
    "                           of the entries' fields and where the set stops\n"
    "  -j N, --jobs N           decode N entries at once (default, and 0: one\n"
    "                           per CPU; the output is the same for every N)\n"
    "  --raw-names              show the names with the bytes as stored\n"
    "  -q, --quiet              the rows alone: no heading, directories or\n"
    "                           totals, no progress (the JSON stays whole)\n";

static const option_def list_options[] = {
    {"json", 0, false}, {"names", '1', false}, {"verbose", 'v', false}, {"jobs", 'j', true}, {"help", 'h', false},
    {"file", 'f', true}, {nullptr, 0, false}};

struct list_row {
    std::string path;
    int directory_index;
    int64_t compressed;
    int64_t decoded;        // -1 when it could not be decoded
    int coding_byte;
    int dictionary_byte;
    int big_file;           // where the data starts; -1 when none was read
    entry_places places;
    std::string error;
};

struct list_totals {
    unsigned long long entries = 0;
    long bad = 0;
    uint64_t compressed = 0, decoded = 0;
    // Of the entries that decoded, for the ratio: one that did not has no
    // decoded size to set against its compressed one.
    unsigned long long decoded_entries = 0;
    uint64_t decoded_compressed = 0;
};

// One entry taken, printed when its turn comes: decoded by a worker from
// where its data lies, unless its fields were refused.
struct list_job {
    list_row row;
    bool decode;
    entry_location at;
    // Set by the worker, which allocates nothing.
    entry_outcome outcome;
    entry_read_result read;
};

// One run of the command: the set, how rows are printed, and the totals so
// far. Each row is printed once its entry is decoded and those before it
// are printed, so that memory stays bounded whatever the set holds.
struct list_run {
    inspect_set set;
    bool json = false;
    bool raw_names = false;
    bool verbose = false;  // the text shows where each entry lies
    size_t width = 4;  // of the text's PATH column, in characters as shown
    size_t big_file_width = 9;  // of the big files' names, for the columns of -v
    list_totals totals;
    long walked = 0;  // entries taken so far, printed or not
    std::string stopped;  // why the walk stopped before the set's end
    unsigned jobs = 1;
    decode_pool pool;
    std::vector<list_job> ring;  // the entries in flight
};

static std::string big_file_shown(const list_run *l, int index) {
    return index < 0 ? "-" : printable(set_file_name(&l->set.reader, index));
}

// "GAME.000:1051", a big file and an offset in it.
static std::string place_shown(const list_run *l, int index, uint64_t offset) {
    return index < 0 ? "-" : big_file_shown(l, index) + ":" + std::to_string(offset);
}

// -v's columns after STARTS IN: where the fields and the data begin, and
// the last big file the data reaches.
static std::string places_shown(const list_run *l, const list_row &r) {
    const entry_places &p = r.places;
    size_t at = l->big_file_width + 11;  // a name, ":" and an offset of up to 10 digits
    return "  " + padded(place_shown(l, p.header_big_file, p.header_offset), at) + "  " +
           padded(place_shown(l, p.data_big_file, p.data_offset), at) + "  " +
           big_file_shown(l, p.last_big_file);
}

static void print_text_row(list_run *l, const list_row &r) {
    const char *coding = coding_name(r.coding_byte);
    unsigned dict = dictionary_size(r.dictionary_byte);
    std::string decoded = r.decoded >= 0 ? std::to_string(r.decoded) : "-";
    std::string dict_text = dict ? std::to_string(dict) : "-";
    std::string ratio = r.decoded >= 0 ? ratio_shown((uint64_t)r.compressed, (uint64_t)r.decoded) : "-";
    std::string starts = big_file_shown(l, r.big_file);
    if (l->verbose) starts = padded(starts, l->big_file_width) + places_shown(l, r);
    say(&l->set.progress, "%s %10lld %10s %5s %-6s %5s  %s%s%s\n",
        padded(shown_name(r.path, l->raw_names), l->width).c_str(), (long long)r.compressed, decoded.c_str(),
        ratio.c_str(), coding ? coding : "-", dict_text.c_str(), starts.c_str(),
        r.error.empty() ? "" : "  error: ", r.error.c_str());
}

static std::string json_index(int index) { return index >= 0 ? std::to_string(index) : "null"; }

// The ratio as a JSON number, null without a decoded byte.
static std::string json_ratio(uint64_t compressed, uint64_t decoded) {
    return decoded ? std::to_string(ratio_percent(compressed, decoded)) : "null";
}

static void print_json_row(list_run *l, const list_row &r) {
    const char *coding = coding_name(r.coding_byte);
    unsigned dict = dictionary_size(r.dictionary_byte);
    std::string out = std::string(l->totals.entries > 0 ? ",\n  " : "\n  ") +
                      "{\"path\": " + json_name(r.path, l->raw_names) +
                      ", \"directory_index\": " + std::to_string(r.directory_index) +
                      ", \"compressed\": " + std::to_string(r.compressed) +
                      ", \"decoded\": " + (r.decoded >= 0 ? std::to_string(r.decoded) : "null") +
                      ", \"ratio\": " +
                      (r.decoded >= 0 ? json_ratio((uint64_t)r.compressed, (uint64_t)r.decoded) : "null") +
                      ", \"coding\": " + (coding ? json_string(coding) : "null") +
                      ", \"dictionary\": " + (dict ? std::to_string(dict) : "null") +
                      ", \"big_file\": " + json_index(r.big_file) +
                      ", \"header_big_file\": " + json_index(r.places.header_big_file) +
                      ", \"offset\": " + std::to_string(r.places.header_offset) +
                      ", \"data_offset\": " +
                      (r.places.data_big_file >= 0 ? std::to_string(r.places.data_offset) : "null") +
                      ", \"last_big_file\": " + json_index(r.places.last_big_file) +
                      ", \"error\": " + (r.error.empty() ? "null" : json_string(r.error)) + "}";
    say(&l->set.progress, "%s", out.c_str());
}

static void add_to_totals(list_totals *t, const list_row &r) {
    ++t->entries;
    t->compressed += (uint64_t)(r.compressed < 0 ? 0 : r.compressed);
    if (r.decoded >= 0) {
        t->decoded += (uint64_t)r.decoded;
        t->decoded_compressed += (uint64_t)r.compressed;
        ++t->decoded_entries;
    }
    if (!r.error.empty()) ++t->bad;
}

static void run_list_job(void *ctx, size_t slot, entry_source *source) {
    list_run *l = static_cast<list_run *>(ctx);
    list_job &job = l->ring[slot];
    if (job.decode) job.outcome = decode_entry_at(source, job.at, nullptr, nullptr, &job.read);
}

// The decoder's findings in the row; a failure known from the walk stays.
static void finish_row(const list_run *l, list_job *job) {
    list_row &row = job->row;
    row.coding_byte = job->outcome.coding_byte;
    row.dictionary_byte = job->outcome.dictionary_byte;
    if (!row.error.empty()) return;
    if (job->read.state != SET_DATA_OK) row.error = entry_read_failure(&l->set.reader, job->read);
    else row.error = decoder_failure(job->outcome);
    if (row.error.empty()) row.decoded = (int64_t)job->outcome.decoded;
}

// Prints the rows at the front whose entries are decoded; with `all`,
// waits for every one.
static void print_ready(list_run *l, bool all) {
    size_t slot;
    while (decode_pool_front(&l->pool, &slot, all)) {
        list_job &job = l->ring[slot];
        if (job.decode) finish_row(l, &job);
        if (l->json) print_json_row(l, job.row);
        else print_text_row(l, job.row);
        add_to_totals(&l->totals, job.row);
        decode_pool_pop(&l->pool);
    }
}

// The entry's data is passed over here; a worker reads and decodes it.
// Data that runs out ends the walk, which says why.
static long list_visit(void *ctx, const layout_entry &entry, const std::string &refusal, const std::string &) {
    list_run *l = static_cast<list_run *>(ctx);
    set_reader *reader = &l->set.reader;
    size_t slot;
    while (!decode_pool_room(&l->pool, &slot)) {
        // The ring is full: the oldest is waited for.
        size_t front;
        decode_pool_front(&l->pool, &front, true);
        print_ready(l, false);
    }
    list_job &job = l->ring[slot];
    job.row = list_row{entry.destination, entry.directory_index, entry.compressed_length, -1, -1, -1, -1, {}, ""};
    job.decode = false;
    if (!refusal.empty()) {
        job.row.error = refusal;
        job.row.big_file = set_data_first_big_file(&reader->cursor);
        job.row.places = inspect_entry_places(&l->set);
    } else {
        bool whole = inspect_locate_data(&l->set, entry.compressed_length, &job.at);
        job.row.big_file = set_data_first_big_file(&reader->cursor);
        job.row.places = inspect_entry_places(&l->set);
        // What there is of data the set cannot deliver still shows its
        // coding; past the last big file nothing more can be found.
        job.decode = true;
        if (!whole) job.row.error = inspect_entry_failure(&l->set, entry_outcome{});
    }
    decode_pool_add(&l->pool);
    print_ready(l, false);
    return ++l->walked;
}

// --names: the path of each entry taken, its data passed over. Only the
// walk can find a fault here: refused fields, data the set cannot deliver
// (which ends the walk, and the walk says why).
static long names_visit(void *ctx, const layout_entry &entry, const std::string &refusal, const std::string &) {
    list_run *l = static_cast<list_run *>(ctx);
    std::string shown = shown_name(entry.destination, l->raw_names);
    say(&l->set.progress, "%s\n", shown.c_str());
    std::string failure;
    if (!refusal.empty()) {
        ++l->totals.bad;
        complain(&l->set.progress, "bad entry %ld, %s: %s\n", l->set.position, shown.c_str(), refusal.c_str());
    } else {
        inspect_pass_over(&l->set, entry.compressed_length, &failure);
    }
    return ++l->walked;
}

// The first of the text's two walks: the widest path shown sets the PATH
// column, and only the entry fields are read (each entry's data is passed
// over), so the rows can be printed as the second walk finds them.
static long measure_visit(void *ctx, const layout_entry &entry, const std::string &refusal, const std::string &) {
    list_run *l = static_cast<list_run *>(ctx);
    l->width = std::max(l->width, shown_width(shown_name(entry.destination, l->raw_names)));
    std::string failure;
    if (refusal.empty()) inspect_pass_over(&l->set, entry.compressed_length, &failure);
    return 0;
}

static void measure_paths(list_run *l) {
    if (!inspect_read_header(&l->set, &l->stopped)) return;
    // The progress display follows the walk that decodes.
    bool shown = l->set.progress.enabled;
    l->set.progress.enabled = false;
    inspect_walk(&l->set, measure_visit, l);
    l->set.progress.enabled = shown;
    l->stopped.clear();
    if (!set_start(&l->set.reader))
        l->stopped = failure_words(failed_call("cannot open", set_display_name(&l->set.reader, 0)));
}

static void print_prologue(list_run *l) {
    const set_reader *reader = &l->set.reader;
    if (!l->json) {
        std::string starts = "STARTS IN";
        if (l->verbose) {
            size_t at = l->big_file_width + 11;
            starts = padded(starts, l->big_file_width) + "  " + padded("HEADER AT", at) + "  " + padded("DATA AT", at) +
                     "  ENDS IN";
        }
        say(&l->set.progress, "%s %10s %10s %5s %-6s %5s  %s\n", padded("PATH", l->width).c_str(), "COMPRESSED",
            "DECODED", "RATIO", "CODING", "DICT", starts.c_str());
        return;
    }
    std::string out = "{\"set\": " + json_string(l->set.name) + ",\n \"big_files\": [";
    for (int i = 0; i < set_count(reader); ++i)
        out += std::string(i ? ", " : "") + "{\"name\": " + json_string(set_display_name(reader, i)) +
               ", \"size\": " + std::to_string(set_size(reader, i)) + "}";
    out += "],\n \"entries\": [";
    say(&l->set.progress, "%s", out.c_str());
}

static void print_epilogue(list_run *l) {
    const set_reader *reader = &l->set.reader;
    const list_totals &t = l->totals;
    progress_display *shown = &l->set.progress;
    if (!l->json) {
        say(shown, "\ndirectories (%d):\n", (int)l->set.count);
        for (int i = 0; i < l->set.count; ++i)
            say(shown, "%4d  %s\n", i + 1, shown_name(inspect_directory(&l->set, i), l->raw_names).c_str());
        unsigned long long undecoded = t.entries - t.decoded_entries;
        std::string ratio = ratio_shown(t.decoded_compressed, t.decoded);
        if (undecoded) ratio += " (" + count_of(undecoded, "entry", "entries") + " not decoded)";
        say(shown, "\n%s (%ld bad), %s compressed, %s decoded, ratio %s, %s of %s\n",
            count_of(t.entries, "entry", "entries").c_str(), t.bad, count_of(t.compressed, "byte", "bytes").c_str(),
            count_of(t.decoded, "byte", "bytes").c_str(), ratio.c_str(),
            count_of((unsigned long long)set_count(reader), "big file", "big files").c_str(),
            count_of(set_total_size(reader), "byte", "bytes").c_str());
        if (!l->stopped.empty()) say(shown, "stopped: %s\n", l->stopped.c_str());
        return;
    }
    std::string out = "],\n \"directories\": [";
    for (int i = 0; i < l->set.count; ++i)
        out += std::string(i ? ", " : "") + json_name(inspect_directory(&l->set, i), l->raw_names);
    out += "],\n \"totals\": {\"entries\": " + std::to_string(t.entries) + ", \"bad\": " + std::to_string(t.bad) +
           ", \"compressed\": " + std::to_string(t.compressed) + ", \"decoded\": " + std::to_string(t.decoded) +
           ", \"ratio\": " + json_ratio(t.decoded_compressed, t.decoded) +
           ", \"not_decoded\": " + std::to_string(t.entries - t.decoded_entries) +
           ", \"big_files\": " + std::to_string(set_count(reader)) +
           ", \"bytes\": " + std::to_string(set_total_size(reader)) +
           "},\n \"stopped\": " + (l->stopped.empty() ? "null" : json_string(l->stopped)) + "}\n";
    say(shown, "%s", out.c_str());
}

static void walk_set(list_run *l) {
    if (!l->json) measure_paths(l);
    if (l->json || !l->set.quiet) print_prologue(l);
    if (!l->stopped.empty() || !inspect_read_header(&l->set, &l->stopped)) return;
    decode_pool_start(&l->pool, l->jobs, &l->set.reader, run_list_job, l);
    l->ring.resize(l->pool.capacity);
    std::string fields = inspect_walk(&l->set, list_visit, l);
    print_ready(l, true);
    decode_pool_stop(&l->pool);
    if (!fields.empty()) l->stopped = fields;
}

static void walk_names(list_run *l) {
    if (!inspect_read_header(&l->set, &l->stopped)) return;
    std::string fields = inspect_walk(&l->set, names_visit, l);
    if (!fields.empty()) l->stopped = fields;
}

const option_def *const list_option_tables[] = {list_options, inspect_options, nullptr};

int command_list(int argc, char **argv) {
    parsed_options opts;
    std::string error;
    if (!parse_options(argc, argv, 0, list_option_tables, &opts, &error))
        return usage_error("list", error);
    if (opts.has("help")) {
        fputs(list_help, stdout);
        return 0;
    }
    list_run l;
    bool names = opts.has("names");
    if (names && opts.has("json")) return usage_error("list", "--names and --json do not go together");
    if (names && opts.has("verbose")) return usage_error("list", "--names and --verbose do not go together");
    if (!parse_jobs(opts, &l.jobs, &error)) return usage_error("list", error);
    if (int status = inspect_open(&l.set, opts, "list")) return status;
    l.set.only_prints = true;
    l.json = opts.has("json");
    l.raw_names = opts.has("raw-names");
    l.verbose = opts.has("verbose");
    for (int i = 0; i < set_count(&l.set.reader); ++i)
        l.big_file_width = std::max(l.big_file_width, shown_width(big_file_shown(&l, i)));
    if (names) walk_names(&l);
    else walk_set(&l);
    set_close(&l.set.reader);
    if (names) {
        if (!l.stopped.empty()) complain(&l.set.progress, "stopped: %s\n", l.stopped.c_str());
    } else if (l.json || !l.set.quiet) {
        print_epilogue(&l);
    } else if (!l.stopped.empty()) {
        say(&l.set.progress, "stopped: %s\n", l.stopped.c_str());
    }
    bool unmatched = inspect_report_unmatched(&l.set);
    return l.stopped.empty() && l.totals.bad == 0 && !unmatched ? 0 : EXIT_DATA_ERROR;
}
