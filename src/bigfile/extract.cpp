// bigfile extract NAME [COUNT] [PATTERN...] [-C DIR | -p]: writes the tree
// as torvask would (the listed directories first, the same path safety,
// names matched without regard to case), but with the names in UTF-8 unless
// told to keep the bytes, and it leaves the set as it is and stages nothing:
// each entry is decoded straight from the big files, into a temporary file
// beside its destination that takes the destination's name once whole, or
// to standard output.
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "set/cp437.h"
#include "set/paths.h"
#include "set/set_reader.h"
#include "host/host.h"
#include "host/host_atomic.h"
#include "host/host_tree.h"
#include "bigfile/commands.h"
#include "bigfile/decode_jobs.h"
#include "bigfile/directory_path.h"
#include "bigfile/entry_decode.h"
#include "bigfile/inspect.h"
#include "bigfile/interrupt.h"
#include "bigfile/options.h"
#include "bigfile/progress.h"
#include "bigfile/report.h"

static const char extract_help[] =
    "usage: bigfile extract NAME [COUNT] [PATTERN...] [-x PATTERN]... [-C DIR]\n"
    "                       [--overwrite | --skip-existing] [--raw-names] [--verbose]\n"
    "                       [-j N] [--quiet]\n"
    "       bigfile extract NAME [COUNT] [PATTERN...] [-x PATTERN]... [--raw-names]\n"
    "                       --stdout\n"
    "\n"
    "Writes the set's tree, or the entries a PATTERN selects and the\n"
    "directories that hold them, into DIR (default: the current directory)\n"
    "as torvask would: a listed path that begins with \"\\\" or a drive lands\n"
    "in DIR too, and a \"..\" level is refused. The set is left as it is.\n"
    "An existing destination file is an error unless --overwrite (replace\n"
    "it) or --skip-existing (keep it) says otherwise. Each file takes its name\n"
    "only once it is whole: a failed or interrupted entry leaves no file, and\n"
    "an existing file of its name as it was. A failed entry is reported, the\n"
    "others are extracted, and the exit status is 1; so it is when a PATTERN\n"
    "matches no entry. Names are read in code page 437 and written in UTF-8.\n"
    "  -n N, --count N          the set is N big files; every argument after\n"
    "                           NAME is then a PATTERN\n"
    "  -x PATTERN, --exclude PATTERN\n"
    "                           leave out the entries PATTERN matches (once for\n"
    "                           each PATTERN)\n"
    "  -C DIR, --directory DIR  write into DIR, made with its missing parents\n"
    "  -p, --stdout             write the decoded data alone to standard output,\n"
    "                           entry after entry in stored order, and no file;\n"
    "                           a bad entry's data up to its fault is there too\n"
    "  -j N, --jobs N           decode N entries at once (default: one per CPU;\n"
    "                           files and messages are the same for every N;\n"
    "                           --stdout decodes on one)\n"
    "  --overwrite              replace an existing file\n"
    "  --skip-existing          keep an existing file and pass over its entry\n"
    "  --raw-names              write and show names with the bytes as stored\n"
    "  -v, --verbose            print each destination path\n"
    "  -q, --quiet              only the failures: no summary, no progress\n";

static const option_def extract_options[] = {
    {"directory", 'C', true}, {"stdout", 'p', false}, {"overwrite", 0, false}, {"skip-existing", 0, false},
    {"verbose", 'v', false},  {"help", 'h', false},   {"jobs", 'j', true},
    {nullptr, 0, false}};

// The decoder's sink: ctx is the destination file.
static bool write_destination(void *ctx, const char *data, size_t size) {
    return host_write(data, size, static_cast<host_file *>(ctx)) == size;
}

enum existing_rule { EXISTING_REFUSE, EXISTING_OVERWRITE, EXISTING_SKIP };

// An entry the walk has read, waiting for its turn: its data read whole
// for the workers, or why its fields were refused.
struct extract_pending {
    layout_entry entry;
    std::string refusal;       // "" for an entry whose data follows
    std::string data_failure;  // the set could not deliver all its data: why
    std::vector<char> data;    // the compressed bytes, for a second decoding
};

// An entry's data as held for its turn: decoded by a worker when it
// fitted, else decoded from `data` then.
struct held_data {
    extract_pending *pending;
    entry_outcome outcome;
    bool fitted;
    std::vector<char> output;
};

struct extract_counts {
    long extracted = 0, skipped = 0, failed = 0;
    uint64_t bytes = 0;
};

// One run of the command: the set, where the data goes and what to do with
// existing files, and the counts so far.
struct extract_run {
    inspect_set set;
    host_file *output = nullptr;  // standard output with --stdout, else each file
    existing_rule rule = EXISTING_REFUSE;
    bool verbose = false;
    bool raw_names = false;
    // With a selection, each listed directory is made only for an entry in
    // it, once.
    bool made[LAYOUT_MAX_DIRECTORIES] = {};
    extract_counts counts;
    unsigned jobs = 1;
    decode_pool pool;
    std::deque<extract_pending> pending;  // in set order, as in the pool
};

// The DOS path a stored path is written as: each level in UTF-8, so that a
// listed directory and the entries in it name the same host directory.
// UTF-8 of the code page holds no separator and no NUL, so the levels
// stay as stored.
static std::string written_as(const extract_run *x, const char *stored) {
    return x->raw_names ? std::string(stored) : cp437_to_utf8(stored);
}

static void report_failed(extract_run *x, const layout_entry &entry, const std::string &why) {
    ++x->counts.failed;
    complain(&x->set.progress, "%s: %s\n", shown_name(entry.destination, x->raw_names).c_str(), why.c_str());
}

// Decodes one entry to standard output. After a failed write the walk
// ends: nothing more could be written there.
static void write_to_output(extract_run *x, const layout_entry &entry) {
    set_reader *reader = &x->set.reader;
    entry_outcome outcome = decode_entry_data(reader, entry.compressed_length, write_destination, x->output);
    if (outcome.sink_failed) {
        x->set.stop = true;
        report_failed(x, entry, "cannot write to standard output");
    } else if (!entry_good(reader, outcome)) {
        report_failed(x, entry, inspect_entry_failure(&x->set, outcome));
    } else {
        ++x->counts.extracted;
        x->counts.bytes += outcome.decoded;
    }
}

// With a selection, the listed directory of a taken entry and the levels
// above it, before its first entry; "" when they are there.
static std::string make_entry_directory(extract_run *x, const layout_entry &entry) {
    int slot = entry.directory_index - 1;
    if (!selection_active(&x->set.chosen) || slot < 0 || slot >= x->set.count || x->made[slot]) return "";
    std::string path = written_as(x, inspect_directory(&x->set, slot));
    // The path is left cut behind the level that failed.
    if (make_directory_path(path.data()) != 0) return "cannot create directory " + printable(path.c_str());
    x->made[slot] = true;
    return "";
}

// The decoding of an entry at its turn from what was held for it.
static entry_outcome decode_held(held_data *held, host_file *destination) {
    if (!held->fitted) {
        const std::vector<char> &data = held->pending->data;
        return decode_entry_buffer(data.data(), data.size(), write_destination, destination);
    }
    entry_outcome outcome = held->outcome;
    // Output of a failed decoding is dropped with its file in any case.
    if (decoder_failure(outcome).empty() && !held->output.empty())
        outcome.sink_failed = !write_destination(destination, held->output.data(), held->output.size());
    return outcome;
}

// Decodes one entry into its destination; the data is passed over in
// every case, so the set stands at the next entry afterwards. With `held`
// the walk read the data before and it is taken from there.
static void extract_entry(extract_run *x, const layout_entry &entry, held_data *held = nullptr) {
    if (x->output) {
        write_to_output(x, entry);
        return;
    }
    set_reader *reader = &x->set.reader;
    std::string written = written_as(x, entry.destination);
    const char *path = written.c_str();
    std::string refusal = make_entry_directory(x, entry);
    // Not looked up when its directory is missing.
    host_presence present = refusal.empty() ? host_exists_dos(path) : HOST_MISSING;
    if (present == HOST_UNKNOWN) refusal = "cannot tell whether it exists";
    else if (present == HOST_PRESENT && x->rule == EXISTING_REFUSE)
        refusal = "exists (use --overwrite or --skip-existing)";
    else if (present == HOST_PRESENT && x->rule == EXISTING_OVERWRITE) {
        host_info info = host_stat(host_map_dos_path(path).c_str());
        if (info.kind != HOST_KIND_FILE) refusal = "exists and is not a regular file";
        // The set is never changed, not even by one of its own entries.
        else if (set_holds(reader, info.device, info.inode)) refusal = "is a big file of the set being read";
    }
    if (present == HOST_PRESENT && x->rule == EXISTING_SKIP) {
        ++x->counts.skipped;
        if (x->verbose) say(&x->set.progress, "skipped %s (exists)\n", printable(path).c_str());
    }
    bool writing = refusal.empty() && !(present == HOST_PRESENT && x->rule == EXISTING_SKIP);
    host_pending pending;
    host_file *destination = nullptr;
    if (writing) {
        interrupt_hold();
        destination = host_create_pending_dos(path, &pending);
        if (destination) interrupt_pending(&pending);
        interrupt_release();
        if (!destination) {
            refusal = "cannot create the file";
            writing = false;  // its data is passed over, and the walk goes on
        }
    }
    if (!writing) {
        std::string failure;
        bool passed = held ? held->pending->data_failure.empty()
                           : inspect_pass_over(&x->set, entry.compressed_length, &failure);
        if (held) failure = held->pending->data_failure;
        if (!passed) refusal += refusal.empty() ? failure : "; " + failure;
        if (!refusal.empty()) report_failed(x, entry, refusal);
        return;
    }

    // The file takes its name only once the entry decoded whole; until then
    // an existing file of that name stays as it was.
    entry_outcome outcome{};
    bool good;
    std::string held_failure;
    if (!held) {
        outcome = decode_entry_data(reader, entry.compressed_length, write_destination, destination);
        good = entry_good(reader, outcome);
    } else if (!held->pending->data_failure.empty()) {
        good = false;  // no file comes of it, decoded or not
        held_failure = held->pending->data_failure;
    } else {
        outcome = decode_held(held, destination);
        held_failure = decoder_failure(outcome);
        good = held_failure.empty();
    }
    bool flushed = good && host_flush(destination) == 0;
    std::string failure;
    interrupt_hold();
    if (flushed) {
        host_commit_result r = host_commit_pending(&pending, x->rule == EXISTING_OVERWRITE);
        if (r == HOST_COMMIT_WRITE_FAILED) failure = "write error";
        if (r == HOST_COMMIT_RENAME_FAILED) failure = "cannot move the finished file into place";
    } else {
        failure = good ? "write error" : held ? held_failure : inspect_entry_failure(&x->set, outcome);
        if (host_abandon_pending(&pending) != 0) failure += "; cannot delete " + printable(pending.temp_path);
    }
    interrupt_pending(nullptr);
    interrupt_release();
    if (!failure.empty()) {
        report_failed(x, entry, failure);
        return;
    }
    ++x->counts.extracted;
    x->counts.bytes += outcome.decoded;
    if (x->verbose) say(&x->set.progress, "%s\n", printable(path).c_str());
}

// Makes every listed directory, as torvask does before the first entry.
static bool make_directories(extract_run *x) {
    for (int i = 0; i < x->set.count; ++i) {
        std::string path = written_as(x, inspect_directory(&x->set, i));
        if (make_directory_path(path.data()) != 0) {
            // The path is left cut behind the level that failed.
            complain(&x->set.progress, "cannot create directory %s\n", printable(path.c_str()).c_str());
            return false;
        }
    }
    return true;
}

// Extracts the entries at the front that are decoded; with `all`, waits for
// every one.
static void extract_ready(extract_run *x, bool all) {
    for (;;) {
        held_data held;
        if (!decode_pool_take(&x->pool, &held.outcome, &held.output, &held.fitted)) {
            if (!all || decode_pool_empty(&x->pool)) return;
            decode_pool_wait(&x->pool);
            continue;
        }
        extract_pending *p = &x->pending.front();
        held.pending = p;
        if (!p->refusal.empty()) report_failed(x, p->entry, p->refusal);
        else extract_entry(x, p->entry, &held);
        x->pending.pop_front();
    }
}

// With workers: the entry waits for those before it, its data read whole
// here; one too large to hold is extracted here as one thread would, once
// all before it are.
static void queue_entry(extract_run *x, const layout_entry &entry, const std::string &refusal) {
    set_reader *reader = &x->set.reader;
    int32_t length = entry.compressed_length < 0 ? 0 : entry.compressed_length;
    if (refusal.empty() && (uint64_t)length > DECODE_HELD_BYTES) {
        extract_ready(x, true);
        extract_entry(x, entry);
        return;
    }
    extract_pending p;
    p.entry = entry;
    p.refusal = refusal;
    if (refusal.empty()) {
        p.data.resize((size_t)length);
        set_data_begin(reader, entry.compressed_length);
        p.data.resize(set_data_read(reader, p.data.data(), p.data.size()));
        if (set_data_status(reader) != SET_DATA_OK) p.data_failure = inspect_entry_failure(&x->set, entry_outcome{});
    }
    for (;;) {
        extract_ready(x, false);
        if (decode_pool_has_room(&x->pool, p.data.size())) break;
        decode_pool_wait(&x->pool);
    }
    if (refusal.empty() && p.data_failure.empty()) decode_pool_add(&x->pool, p.data);
    else decode_pool_add_done(&x->pool, entry_outcome{});
    x->pending.push_back(std::move(p));
}

static long extract_visit(void *ctx, const layout_entry &entry, const std::string &refusal,
                          const std::string &pass_failure) {
    extract_run *x = static_cast<extract_run *>(ctx);
    if (x->jobs > 1) queue_entry(x, entry, pass_failure.empty() ? refusal : refusal + "; " + pass_failure);
    else if (!refusal.empty()) report_failed(x, entry, pass_failure.empty() ? refusal : refusal + "; " + pass_failure);
    else extract_entry(x, entry);
    return x->counts.extracted + x->counts.skipped + x->counts.failed;
}

// Standard output for --stdout; false when it cannot be written or is a
// big file of the set (reported).
static bool open_output(extract_run *x) {
    inspect_set *set = &x->set;
    // Standard error may share the terminal of a pager that reads the data.
    set->progress.enabled = false;
    x->output = host_standard_output();
    if (!x->output) {
        complain(&set->progress, "cannot write to standard output\n");
        return false;
    }
    host_identity id = host_identity_of(x->output);
    if (set_holds(&set->reader, id.device, id.inode)) {
        complain(&set->progress, "standard output is a big file of the set being read\n");
        return false;
    }
    return true;
}

// The host layer maps every DOS path below the current directory, so the
// extraction root, made first with its missing parents when named, becomes
// the current directory; the big files were found by absolute path and are
// read from wherever they are. False when it cannot be (reported).
static bool enter_root(extract_run *x, const parsed_options &opts) {
    std::string root = opts.has("directory") ? opts.given.at("directory") : ".";
    std::string why;
    if (opts.has("directory") && !make_host_directory_path(root, &why)) {
        complain(&x->set.progress, "%s\n", why.c_str());
        return false;
    }
    if (host_change_directory(root.c_str()) != 0) {
        complain(&x->set.progress, "cannot enter directory %s\n", root.c_str());
        return false;
    }
    return true;
}

int command_extract(int argc, char **argv) {
    parsed_options opts;
    std::string error;
    if (!parse_options(argc, argv, 0, {extract_options, inspect_options}, &opts, &error))
        return usage_error("extract", error);
    if (opts.has("help")) {
        fputs(extract_help, stdout);
        return 0;
    }
    if (opts.has("overwrite") && opts.has("skip-existing"))
        return usage_error("extract", "give --overwrite or --skip-existing, not both");
    for (const char *files_only : {"directory", "overwrite", "skip-existing", "verbose"})
        if (opts.has("stdout") && opts.has(files_only))
            return usage_error("extract", std::string("--stdout writes no file: --") + files_only + " does not go with it");
    extract_run x;
    x.rule = opts.has("overwrite") ? EXISTING_OVERWRITE
             : opts.has("skip-existing") ? EXISTING_SKIP
                                         : EXISTING_REFUSE;
    x.verbose = opts.has("verbose") && !opts.has("quiet");  // errors alone
    x.raw_names = opts.has("raw-names");
    if (!parse_jobs(opts, &x.jobs, &error)) return usage_error("extract", error);
    if (opts.has("stdout")) x.jobs = 1;  // written as decoded, entry by entry
    inspect_set *set = &x.set;
    if (int status = inspect_open(set, opts, "extract")) return status;
    interrupt_catch();
    if (!(opts.has("stdout") ? open_output(&x) : enter_root(&x, opts))) {
        set_close(&set->reader);
        return EXIT_DATA_ERROR;
    }

    // Without a selection every listed directory is made first, as torvask
    // makes them; to standard output none is.
    bool every_directory = !x.output && !selection_active(&set->chosen);
    std::string stopped;
    if (inspect_read_header(set, &stopped) && (!every_directory || make_directories(&x))) {
        if (x.jobs > 1 && decode_pool_start(&x.pool, x.jobs, true) == 0) x.jobs = 1;
        stopped = inspect_walk(set, extract_visit, &x);
        if (x.jobs > 1) {
            extract_ready(&x, true);
            decode_pool_stop(&x.pool);
        }
    } else if (stopped.empty()) {
        set_close(&set->reader);
        return EXIT_DATA_ERROR;  // a directory could not be made; reported
    }
    set_close(&set->reader);
    bool output_failed = x.output && !set->stop && host_flush(x.output) != 0;
    if (output_failed) complain(&set->progress, "cannot write to standard output\n");
    if (!stopped.empty()) complain(&set->progress, "stopped: %s\n", stopped.c_str());
    bool unmatched = inspect_report_unmatched(set);
    const extract_counts &counts = x.counts;
    if (!set->quiet && !x.output)
        say(&set->progress, "%s extracted (%s)%s%s%s\n",
            count_of((unsigned long long)counts.extracted, "entry", "entries").c_str(),
            count_of(counts.bytes, "byte", "bytes").c_str(),
            counts.skipped ? (", " + std::to_string(counts.skipped) + " skipped").c_str() : "",
            counts.failed ? (", " + std::to_string(counts.failed) + " failed").c_str() : "",
            stopped.empty() ? "" : ", stopped before the end");
    return counts.failed == 0 && stopped.empty() && !unmatched && !output_failed ? 0 : EXIT_DATA_ERROR;
}
