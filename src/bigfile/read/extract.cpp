// bigfile extract NAME [COUNT] [PATTERN...] [-C DIR | -p]: writes the tree
// as torvask would (the listed directories first, the same path safety,
// names matched without regard to case), but with the names in UTF-8 unless
// told to keep the bytes, and it leaves the set as it is and stages nothing:
// each entry is decoded straight from the big files, into a temporary file
// beside its destination that takes the destination's name once whole, or
// to standard output.
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dcl/explode.h"
#include "set/paths.h"
#include "set_files/make_directories.h"
#include "set_files/set_reader.h"
#include "host/host.h"
#include "host/host_atomic.h"
#include "host/host_tree.h"
#include "host/reserved_names.h"
#include "host/same_file.h"
#include "bigfile/commands.h"
#include "bigfile/read/decode_jobs.h"
#include "bigfile/read/directory_path.h"
#include "bigfile/read/entry_decode.h"
#include "bigfile/failure.h"
#include "bigfile/read/inspect.h"
#include "bigfile/read/interrupt.h"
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
    "  -j N, --jobs N           decode N entries at once (default, and 0: one\n"
    "                           per CPU; files and messages are the same for\n"
    "                           every N; --stdout decodes on one)\n"
    "  --overwrite              replace an existing file\n"
    "  --skip-existing          keep an existing file and pass over its entry\n"
    "  --raw-names              write and show names with the bytes as stored (on\n"
    "                           Windows, where a name is characters, a level that\n"
    "                           is not UTF-8 still through code page 437)\n"
    "  -v, --verbose            print each destination path\n"
    "  -q, --quiet              only the failures: no summary, no progress\n";

static const option_def extract_options[] = {
    {"directory", 'C', true}, {"stdout", 'p', false}, {"overwrite", 0, false}, {"skip-existing", 0, false},
    {"verbose", 'v', false},  {"help", 'h', false},   {"jobs", 'j', true},
    {nullptr, 0, false}};

// Where the decoder's output goes, and the system's reason when a write
// there failed (0 while none has).
struct destination_sink {
    host_file *file;
    int error = 0;
};

// The decoder's sink: ctx is the destination_sink.
static bool write_destination(void *ctx, const char *data, size_t size) {
    destination_sink *sink = static_cast<destination_sink *>(ctx);
    if (host_write(data, size, sink->file) == size) return true;
    sink->error = failed_call("").code;
    return false;
}

enum existing_rule { EXISTING_REFUSE, EXISTING_OVERWRITE, EXISTING_SKIP };

// One entry taken, in the ring of those in flight: what the walk found, and
// what became of it, told when its turn comes.
struct extract_job {
    // Found by the walk.
    std::string shown;         // the name in messages
    std::string path;          // the DOS path it is written as
    std::string key;           // which file it names (host_dos_path_key)
    std::vector<failure> refusal;  // why it is refused before anything is tried
    std::string data_failure;      // why the set cannot deliver all its data
    entry_location at;
    bool act;                  // false: refused by its fields, nothing to do
    // What became of it.
    bool skipped;
    bool extracted;
    std::vector<failure> failed;  // empty when it did not fail
    uint64_t bytes;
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
    std::vector<extract_job> ring;  // the jobs in flight
    // The job number of the last job in flight for each key: a second entry
    // of one destination waits for the first, as one thread would write them.
    std::unordered_map<std::string, uint64_t> in_flight;
};

// The DOS path a stored path is written as: each level in UTF-8, so that a
// listed directory and the entries in it name the same host directory.
static std::string written_as(const extract_run *x, const char *stored) {
    return inspect_host_name(stored, x->raw_names);
}

// Makes a listed directory and the levels above it; false with *why.
static bool make_listed_directory(extract_run *x, int slot, failure *why) {
    std::string path = written_as(x, inspect_directory(&x->set, slot));
    if (make_directory_path(&x->set.tree, path.data(), LINKED_LEVELS_FOLLOWED) == 0) return true;
    // The path is left cut behind the level that failed.
    *why = failed_call("cannot create directory", path.c_str());
    return false;
}

// With a selection, the listed directory of a taken entry and the levels
// above it, before its first entry; false with *why when they cannot be.
static bool make_entry_directory(extract_run *x, int slot, failure *why) {
    if (!make_listed_directory(x, slot, why)) return false;
    x->made[slot] = true;
    return true;
}

// What the decoder or the sink did wrong, the decoder first: a write that
// failed with the system's reason. Empty when neither did.
static std::vector<failure> decoding_failed(const entry_outcome &outcome, const destination_sink &sink,
                                            const char *writing) {
    if (outcome.decoder_result == DCL_OK && outcome.sink_failed) return {failure{writing, "", sink.error}};
    std::string words = decoder_failure(outcome);
    if (words.empty()) return {};
    return {refused(words)};
}

// Decodes one entry to standard output. After a failed write the walk
// ends: nothing more could be written there.
static void write_to_output(extract_run *x, extract_job *job, entry_source *source) {
    entry_read_result read;
    destination_sink sink{x->output};
    entry_outcome outcome = decode_entry_at(source, job->at, write_destination, &sink, &read);
    std::string read_failure = entry_read_failure(&x->set.reader, read);
    std::vector<failure> decoding = decoding_failed(outcome, sink, "cannot write to standard output");
    if (outcome.sink_failed) {
        x->set.stop = true;
        job->failed = {failure{"cannot write to standard output", "", sink.error}};
    } else if (!job->data_failure.empty() || !read_failure.empty() || !decoding.empty()) {
        job->failed = !job->data_failure.empty() ? std::vector<failure>{refused(job->data_failure)}
                      : !read_failure.empty()    ? std::vector<failure>{refused(read_failure)}
                                                 : decoding;
    } else {
        job->extracted = true;
        job->bytes = outcome.decoded;
    }
}

// Decodes one entry into its destination, on whichever thread runs it;
// what became of it is told at its turn. The signals are held on the
// caller's thread alone: workers hold them throughout.
static void extract_entry(extract_run *x, extract_job *job, entry_source *source, bool on_caller) {
    const char *path = job->path.c_str();
    std::vector<failure> refusal = job->refusal;
    // Not looked up when its directory is missing.
    host_presence present = refusal.empty() ? host_exists_listed_dos(&x->set.tree, path) : HOST_MISSING;
    if (present == HOST_UNKNOWN) refusal.push_back(failed_call("cannot tell whether it exists"));
    else if (present == HOST_PRESENT && x->rule == EXISTING_REFUSE)
        refusal.push_back(refused("exists (use --overwrite or --skip-existing)"));
    else if (present == HOST_PRESENT && x->rule == EXISTING_OVERWRITE) {
        host_info info = host_stat(host_map_dos_path(&x->set.tree, path).c_str());
        if (info.kind == HOST_KIND_UNKNOWN) refusal.push_back(failed_call("cannot tell what it is"));
        else if (info.kind != HOST_KIND_FILE) refusal.push_back(refused("exists and is not a regular file"));
        // The set is never changed, not even by one of its own entries.
        else if (set_holds(&x->set.reader, info.device, info.inode))
            refusal.push_back(refused("is a big file of the set being read"));
    }
    job->skipped = present == HOST_PRESENT && x->rule == EXISTING_SKIP;
    bool writing = refusal.empty() && !job->skipped;
    host_pending pending;
    destination_sink sink{nullptr};
    if (writing) {
        if (on_caller) interrupt_hold();
        sink.file = host_create_pending_dos(&x->set.tree, path, &pending);
        // Its reason is read before anything else can change it.
        if (!sink.file) refusal.push_back(failed_call("cannot create the file"));
        if (on_caller) interrupt_release();
        // Fewer, larger writes; the stream's own buffer serves as well.
        if (sink.file) host_setvbuf(sink.file, source->output, sizeof source->output);
        else writing = false;  // its data is passed over, and the walk goes on
    }
    if (!writing) {
        if (!job->data_failure.empty()) refusal.push_back(refused(job->data_failure));
        job->failed = refusal;
        return;
    }

    // The file takes its name only once the entry decoded whole; until then
    // an existing file of that name stays as it was.
    entry_outcome outcome{};
    std::vector<failure> held;  // no file comes of it, decoded or not
    if (!job->data_failure.empty()) held.push_back(refused(job->data_failure));
    if (held.empty()) {
        entry_read_result read;
        outcome = decode_entry_at(source, job->at, write_destination, &sink, &read);
        std::string read_failure = entry_read_failure(&x->set.reader, read);
        if (!read_failure.empty()) held.push_back(refused(read_failure));
        else held = decoding_failed(outcome, sink, "cannot write the file");
    }
    std::vector<failure> failed = held;
    if (held.empty() && host_flush(sink.file) != 0) failed.push_back(failed_call("cannot write the file"));
    if (on_caller) interrupt_hold();
    if (failed.empty()) {
        host_commit_result r = host_commit_pending(&pending, x->rule == EXISTING_OVERWRITE);
        if (r == HOST_COMMIT_WRITE_FAILED) failed.push_back(failed_call("cannot write the file"));
        if (r == HOST_COMMIT_RENAME_FAILED) failed.push_back(failed_call("cannot move the finished file into place"));
    } else if (host_abandon_pending(&pending) != 0) {
        // The temporary's own name means nothing to the user.
        failed.push_back(failed_call("cannot delete its unfinished copy"));
    }
    if (on_caller) interrupt_release();
    job->failed = failed;
    if (!failed.empty()) return;
    job->extracted = true;
    job->bytes = outcome.decoded;
}

static void run_extract_job(void *ctx, size_t slot, entry_source *source) {
    extract_run *x = static_cast<extract_run *>(ctx);
    extract_job *job = &x->ring[slot];
    if (!job->act) return;
    if (x->output) write_to_output(x, job, source);
    else extract_entry(x, job, source, x->pool.workers.empty());
}

// Makes every listed directory, as torvask does before the first entry.
static bool make_directories(extract_run *x) {
    for (int i = 0; i < x->set.count; ++i) {
        failure why;
        if (!make_listed_directory(x, i, &why)) {
            complain(&x->set.progress, "%s\n", failure_words(why).c_str());
            return false;
        }
    }
    return true;
}

// Tells what became of the entries at the front that are done; with `all`,
// waits for every one; with `upto`, for the jobs before that number.
static void extract_ready(extract_run *x, bool all, uint64_t upto = 0) {
    size_t slot;
    while (decode_pool_front(&x->pool, &slot, all || x->pool.taken < upto)) {
        extract_job *job = &x->ring[slot];
        if (job->skipped) {
            ++x->counts.skipped;
            if (x->verbose) say(&x->set.progress, "skipped %s (exists)\n", printable(job->path).c_str());
        }
        if (!job->failed.empty()) {
            ++x->counts.failed;
            complain(&x->set.progress, "%s: %s\n", job->shown.c_str(), failure_words(job->failed).c_str());
        }
        if (job->extracted) {
            ++x->counts.extracted;
            x->counts.bytes += job->bytes;
            if (x->verbose) say(&x->set.progress, "%s\n", printable(job->path).c_str());
        }
        if (!job->key.empty()) {
            auto it = x->in_flight.find(job->key);
            if (it != x->in_flight.end() && it->second == x->pool.taken) x->in_flight.erase(it);
        }
        decode_pool_pop(&x->pool);
    }
}

// The entry's data is passed over here; whichever thread runs its job
// reads, decodes and writes it.
static long extract_visit(void *ctx, const layout_entry &entry, const std::string &refusal,
                          const std::string &pass_failure) {
    extract_run *x = static_cast<extract_run *>(ctx);
    std::vector<failure> why;
    if (!refusal.empty()) why.push_back(refused(refusal));
    if (!pass_failure.empty()) why.push_back(refused(pass_failure));
    std::string path = written_as(x, entry.destination);
    // What would reach a device or a stream is refused before its existence
    // is asked, which a device answers, and before its data is decoded.
    host_name_fault reserved = x->output ? HOST_NAME_WRITABLE : host_reserved_dos_name(&x->set.tree, path.c_str());
    if (why.empty() && reserved != HOST_NAME_WRITABLE) why.push_back(refused(host_name_fault_words(reserved)));
    if (why.empty() && !x->output && selection_active(&x->set.chosen)) {
        int dir = entry.directory_index - 1;
        if (dir >= 0 && dir < x->set.count && !x->made[dir]) {
            // A file of the entries before may stand where a level goes.
            extract_ready(x, true);
            failure not_made;
            if (!make_entry_directory(x, dir, &not_made)) why.push_back(not_made);
        }
    }
    // One thread writes them in order anyway.
    bool ordered = x->output || x->pool.workers.empty();
    std::string key = ordered ? std::string() : host_dos_path_key(&x->set.tree, path.c_str());
    auto same = ordered ? x->in_flight.end() : x->in_flight.find(key);
    if (same != x->in_flight.end()) extract_ready(x, false, same->second + 1);
    size_t slot;
    while (!decode_pool_room(&x->pool, &slot)) extract_ready(x, false, x->pool.taken + 1);
    extract_job *job = &x->ring[slot];
    job->shown = printable(path);  // as written
    job->path = std::move(path);
    job->refusal.clear();
    job->data_failure.clear();
    job->skipped = job->extracted = false;
    job->failed.clear();
    job->bytes = 0;
    job->at = entry_location{-1, 0, 0};
    if (!refusal.empty()) {
        job->failed = why;  // its data is passed over already
    } else {
        job->refusal = why;
        if (!inspect_locate_data(&x->set, entry.compressed_length, &job->at)) job->data_failure = inspect_entry_failure(&x->set, entry_outcome{});
    }
    job->act = refusal.empty();
    if (job->act && !ordered) x->in_flight[key] = x->pool.added;
    job->key = std::move(key);
    decode_pool_add(&x->pool);
    extract_ready(x, false);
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
        complain(&set->progress, "%s\n", failure_words(failed_call("cannot write to standard output")).c_str());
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
    failure why;
    if (opts.has("directory") && !make_host_directory_path(root, &why)) {
        complain(&x->set.progress, "%s\n", failure_words(why).c_str());
        return false;
    }
    if (host_change_directory(&x->set.tree, root.c_str()) != 0) {
        complain(&x->set.progress, "%s\n", failure_words(failed_call("cannot enter directory", root)).c_str());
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
        decode_pool_start(&x.pool, x.jobs, &set->reader, run_extract_job, &x);
        x.ring.resize(x.pool.capacity);
        stopped = inspect_walk(set, extract_visit, &x);
        extract_ready(&x, true);
        decode_pool_stop(&x.pool);
    } else if (stopped.empty()) {
        set_close(&set->reader);
        return EXIT_DATA_ERROR;  // a directory could not be made; reported
    }
    set_close(&set->reader);
    bool output_failed = x.output && !set->stop && host_flush(x.output) != 0;
    if (output_failed)
        complain(&set->progress, "%s\n", failure_words(failed_call("cannot write to standard output")).c_str());
    if (x.output) standard_output_failure_told();  // its failures are told as they come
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
