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
#include "host/host_paths.h"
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
#include "bigfile/read/landing.h"
#include "bigfile/read/replace_question.h"
#include "bigfile/options.h"
#include "bigfile/progress.h"
#include "bigfile/report.h"

static const char extract_help[] =
    "usage: bigfile extract NAME [COUNT] [PATTERN...] [-x PATTERN]... [-C DIR]\n"
    "                       [--overwrite | --skip-existing] [--raw-names] [--verbose]\n"
    "                       [--strip-components N | --flat] [-j N] [--quiet]\n"
    "       bigfile extract NAME [COUNT] [PATTERN...] [-x PATTERN]... [--raw-names]\n"
    "                       --stdout\n"
    "\n"
    "Writes the set's tree, or the entries a PATTERN selects and the\n"
    "directories that hold them, into DIR (default: the current directory)\n"
    "as torvask would: a listed path that begins with \"\\\" or a drive lands\n"
    "in DIR too, and a \"..\" level is refused. The set is left as it is.\n"
    "A file that is there already, or that an entry before wrote, is replaced\n"
    "with --overwrite, kept with --skip-existing, and otherwise asked about on\n"
    "a terminal (in the set's order), or else kept and counted, with an exit\n"
    "status of 1. Each file takes its name only once it is whole: a failed or\n"
    "interrupted entry leaves no file, and an existing file of its name as it\n"
    "was. A failed entry is reported by the path written, the others are\n"
    "extracted, and the exit status is 1; so it is when a PATTERN matches no\n"
    "entry. Names are read in code page 437 and written in UTF-8.\n"
    "  -n N, --count N          the set is N big files; every argument after\n"
    "                           NAME is then a PATTERN\n"
    "  -x PATTERN, --exclude PATTERN\n"
    "                           leave out the entries PATTERN matches (once for\n"
    "                           each PATTERN)\n"
    "  -f NAME, --file NAME     the set NAME, as tar names it (then every argument\n"
    "                           is a COUNT or PATTERN)\n"
    "  -C DIR, --directory DIR  write into DIR, made with its missing parents\n"
    "  -d DIR                   the same, as unzip spells it\n"
    "  -p, --stdout             write the decoded data alone to standard output,\n"
    "                           entry after entry in stored order, and no file;\n"
    "                           a bad entry's data up to its fault is there too\n"
    "  -O                       the same, as tar spells it\n"
    "  -j N, --jobs N           decode N entries at once (default, and 0: one\n"
    "                           per CPU; files and messages are the same for\n"
    "                           every N; --stdout decodes on one)\n"
    "  -o, --overwrite          replace an existing file\n"
    "  -k, --skip-existing      keep an existing file and pass over its entry\n"
    "  --strip-components N     leave out the first N levels of each path (an\n"
    "                           entry with no more levels is passed over)\n"
    "  --flat                   every file into DIR itself, under its last level\n"
    "  --raw-names              write and show names with the bytes as stored (on\n"
    "                           Windows, where a name is characters, a level that\n"
    "                           is not UTF-8 still through code page 437)\n"
    "  -v, --verbose            print each path written, and each existing file\n"
    "                           kept\n"
    "  -q, --quiet              only the failures: no summary, no progress\n";

// -d, -O, -o and -k as unzip and tar spell them; -f is NAME, as tar's.
static const option_def extract_options[] = {
    {"directory", 'C', true}, {"stdout", 'p', false}, {"overwrite", 'o', false}, {"skip-existing", 'k', false},
    {"directory", 'd', true}, {"stdout", 'O', false}, {"file", 'f', true},
    {"verbose", 'v', false},  {"help", 'h', false},   {"jobs", 'j', true}, {"strip-components", 0, true},
    {"flat", 0, false},       {nullptr, 0, false}};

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
    std::string shown;         // the name in messages: the host path written, once known
    std::string path;          // the DOS path it is written as
    std::string key;           // which file it names (host_dos_path_key)
    std::string stored;        // the entry's stored path, shown
    std::string wrote_before;  // the stored path of an entry before that wrote that file
    std::vector<failure> refusal;  // why it is refused before anything is tried
    std::string data_failure;      // why the set cannot deliver all its data
    entry_location at;
    bool act;                  // false: refused by its fields, nothing to do
    existing_rule rule;        // for a file there already: the run's, or the answer for it
    // What became of it.
    bool skipped;
    bool kept;                 // there already, and nothing said to replace it
    bool extracted;
    std::vector<failure> failed;  // empty when it did not fail
    uint64_t bytes;
};

struct extract_counts {
    long extracted = 0, skipped = 0, kept = 0, failed = 0;
    long shallow = 0;  // with no level left by --strip-components
    uint64_t bytes = 0;
};

// One run of the command: the set, where the data goes and what to do with
// existing files, and the counts so far.
struct extract_run {
    inspect_set set;
    host_file *output = nullptr;  // standard output with --stdout, else each file
    existing_rule rule = EXISTING_REFUSE;
    bool asking = false;  // an existing file is asked about, on a terminal
    landing_rule landing;
    std::string root;     // -C DIR as given, "" without it: what the messages' paths start with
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
    // The stored path of the entry that wrote each file, by key: a later
    // entry that lands on it (--flat, --strip-components, a set that holds
    // one path twice) finds it there, and never replaces it unsaid.
    std::unordered_map<std::string, std::string> written;
};

// The DOS path a stored path is written as: each level in UTF-8, so that a
// listed directory and the entries in it name the same host directory.
static std::string written_as(const extract_run *x, const char *stored) {
    return inspect_host_name(stored, x->raw_names);
}

// The host path a DOS path below the extraction directory is written as,
// as the user reaches it: below -C DIR as given.
static std::string shown_written(extract_run *x, const std::string &path) {
    std::string mapped = host_map_dos_path(&x->set.tree, path.c_str());
    if (mapped.compare(0, 2, "./") == 0) mapped.erase(0, 2);
    return x->root.empty() ? mapped : host_join_path(x->root, mapped);
}

// Makes a listed directory, where it lands, and the levels above it; false
// with *why.
static bool make_listed_directory(extract_run *x, int slot, failure *why) {
    std::string path = landing_directory(x->landing, written_as(x, inspect_directory(&x->set, slot)));
    if (path.empty()) return true;  // nothing of it is left to make
    if (make_directory_path(&x->set.tree, path.data(), LINKED_LEVELS_FOLLOWED) == 0) return true;
    // The path is left cut behind the level that failed; named as written.
    failure made = failed_call("cannot create directory");
    made.path = shown_written(x, path);  // after the reason is kept
    *why = made;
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
    // What is told is what is written, or would have been.
    if (job->refusal.empty()) job->shown = printable(shown_written(x, job->path));
    if (present == HOST_PRESENT && job->rule == EXISTING_REFUSE) {
        job->kept = true;
    } else if (present == HOST_PRESENT && job->rule == EXISTING_OVERWRITE) {
        host_info info = host_stat(host_map_dos_path(&x->set.tree, path).c_str());
        if (info.kind == HOST_KIND_UNKNOWN) refusal.push_back(failed_call("cannot tell what it is"));
        else if (info.kind != HOST_KIND_FILE) refusal.push_back(refused("exists and is not a regular file"));
        // The set is never changed, not even by one of its own entries.
        else if (set_holding(&x->set.reader, info.device, info.inode) >= 0)
            refusal.push_back(refused("is a big file of the set being read"));
    }
    job->skipped = present == HOST_PRESENT && job->rule == EXISTING_SKIP;
    bool writing = refusal.empty() && !job->skipped && !job->kept;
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
        host_commit_result r = host_commit_pending(&pending, job->rule == EXISTING_OVERWRITE);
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
            if (x->verbose) say(&x->set.progress, "skipped %s (exists)\n", job->shown.c_str());
        }
        if (job->kept) {
            ++x->counts.kept;
            if (x->verbose) say(&x->set.progress, "not replaced %s (exists)\n", job->shown.c_str());
        }
        if (!job->failed.empty()) {
            ++x->counts.failed;
            complain(&x->set.progress, "%s: %s\n", job->shown.c_str(), failure_words(job->failed).c_str());
        }
        if (job->extracted && !job->wrote_before.empty())
            warn(&x->set.progress, "%s replaces %s at %s\n", job->stored.c_str(), job->wrote_before.c_str(),
                 job->shown.c_str());
        if (job->extracted && !job->key.empty()) x->written[job->key] = job->stored;
        if (job->extracted) {
            ++x->counts.extracted;
            x->counts.bytes += job->bytes;
            if (x->verbose) say(&x->set.progress, "%s\n", job->shown.c_str());
        }
        if (!job->key.empty()) {
            auto it = x->in_flight.find(job->key);
            if (it != x->in_flight.end() && it->second == x->pool.taken) x->in_flight.erase(it);
        }
        decode_pool_pop(&x->pool);
    }
}

// The entries told so far, for the progress line.
static long entries_done(const extract_run *x) {
    const extract_counts &c = x->counts;
    return c.extracted + c.skipped + c.kept + c.failed + c.shallow;
}

// What to do with the entry's destination should a file be there: on a
// terminal, the answer to a question asked here, on the caller's thread,
// so that the questions come in the set's order and each is asked after
// everything before it is done and told, as with one job.
static existing_rule rule_for(extract_run *x, const std::string &path) {
    if (!x->asking || host_exists_listed_dos(&x->set.tree, path.c_str()) != HOST_PRESENT) return x->rule;
    extract_ready(x, true);
    switch (ask_replace(&x->set.progress, shown_written(x, path))) {
    case REPLACE_YES: return EXISTING_OVERWRITE;
    case REPLACE_NO: return EXISTING_SKIP;
    case REPLACE_ALL: x->rule = EXISTING_OVERWRITE; break;
    case REPLACE_NONE: x->rule = EXISTING_SKIP; break;
    case REPLACE_UNANSWERED: break;  // kept and counted, as where no one is asked
    }
    x->asking = false;
    return x->rule;
}

// The entry's data is passed over here; whichever thread runs its job
// reads, decodes and writes it.
static long extract_visit(void *ctx, const layout_entry &entry, const std::string &refusal,
                          const std::string &pass_failure) {
    extract_run *x = static_cast<extract_run *>(ctx);
    const std::string stored = written_as(x, entry.destination);
    std::string path = stored;
    if (!x->output && refusal.empty()) {
        path = landing_path(x->landing, path);
        if (path.empty()) {
            // Nothing of it is left to write: passed over, its data too.
            // Data that runs out ends the walk, which says why.
            ++x->counts.shallow;
            std::string ran_out;
            inspect_pass_over(&x->set, entry.compressed_length, &ran_out);
            return entries_done(x);
        }
    }
    std::vector<failure> why;
    if (!refusal.empty()) why.push_back(refused(refusal));
    if (!pass_failure.empty()) why.push_back(refused(pass_failure));
    // What would reach a device or a stream is refused before its existence
    // is asked, which a device answers, and before its data is decoded.
    host_name_fault reserved = x->output ? HOST_NAME_WRITABLE : host_reserved_dos_name(&x->set.tree, path.c_str());
    if (why.empty() && reserved != HOST_NAME_WRITABLE) why.push_back(refused(host_name_fault_words(reserved)));
    // Refused for its stored path, it is named by that path; else by the
    // path it would be written as, also when its directory cannot be made.
    bool named_as_stored = !why.empty();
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
    std::string key = x->output ? std::string() : host_dos_path_key(&x->set.tree, path.c_str());
    auto same = ordered ? x->in_flight.end() : x->in_flight.find(key);
    if (same != x->in_flight.end()) extract_ready(x, false, same->second + 1);
    // Once the entries before of the same destination are written.
    existing_rule rule = why.empty() && !x->output ? rule_for(x, path) : x->rule;
    size_t slot;
    while (!decode_pool_room(&x->pool, &slot)) extract_ready(x, false, x->pool.taken + 1);
    extract_job *job = &x->ring[slot];
    job->stored = printable(stored);
    // Until the host path is known; one whose directory failed has no job to run.
    job->shown = named_as_stored || x->output || why.empty() ? job->stored : printable(shown_written(x, path));
    auto before = x->written.find(key);
    job->wrote_before = before != x->written.end() ? before->second : std::string();
    job->path = std::move(path);
    job->refusal.clear();
    job->data_failure.clear();
    job->skipped = job->extracted = job->kept = false;
    job->rule = rule;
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
    return entries_done(x);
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
    int held = set_holding(&set->reader, id.device, id.inode);
    if (held >= 0) {
        complain(&set->progress, "standard output is %s, a big file of the set being read\n",
                 printable(set_display_name(&set->reader, held)).c_str());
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

const option_def *const extract_option_tables[] = {extract_options, inspect_options, nullptr};

int command_extract(int argc, char **argv) {
    parsed_options opts;
    std::string error;
    if (!parse_options(argc, argv, 0, extract_option_tables, &opts, &error))
        return usage_error("extract", error);
    if (opts.has("help")) {
        fputs(extract_help, stdout);
        return 0;
    }
    if (!check_path_options(opts, {{"directory", "a directory"}}, &error)) return usage_error("extract", error);
    if (opts.has("overwrite") && opts.has("skip-existing"))
        return usage_error("extract", "give --overwrite or --skip-existing, not both");
    if (opts.has("strip-components") && opts.has("flat"))
        return usage_error("extract", "give --strip-components or --flat, not both");
    for (const char *files_only : {"directory", "overwrite", "skip-existing", "verbose", "strip-components", "flat"})
        if (opts.has("stdout") && opts.has(files_only))
            return usage_error("extract", std::string("--stdout writes no file: --") + files_only + " does not go with it");
    extract_run x;
    x.rule = opts.has("overwrite") ? EXISTING_OVERWRITE
             : opts.has("skip-existing") ? EXISTING_SKIP
                                         : EXISTING_REFUSE;
    // Where no one can answer, an existing file is kept and counted.
    x.asking = x.rule == EXISTING_REFUSE && !opts.has("stdout") && replace_question_possible();
    if (opts.has("strip-components")) {
        unsigned long long n;
        if (!parse_number(opts.given.at("strip-components"), 0, LAYOUT_DIRECTORY_NAME_CAPACITY, &n))
            return usage_error("extract", "--strip-components takes a number of levels, from 0 to " +
                                              std::to_string(LAYOUT_DIRECTORY_NAME_CAPACITY));
        x.landing.strip = (unsigned)n;
    }
    x.landing.flat = opts.has("flat");
    if (opts.has("directory")) x.root = opts.given.at("directory");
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
    int unmatched = inspect_report_unmatched(set);
    const extract_counts &counts = x.counts;
    if (counts.kept)
        complain(&set->progress, "%s %s; nothing replaced (--overwrite or --skip-existing)\n",
                 count_of((unsigned long long)counts.kept, "file", "files").c_str(), counts.kept == 1 ? "exists" : "exist");
    auto part = [](long n, const char *what) { return n ? ", " + std::to_string(n) + " " + what : std::string(); };
    if (!set->quiet && !x.output)
        say(&set->progress, "%s extracted (%s)%s%s%s%s%s%s\n",
            count_of((unsigned long long)counts.extracted, "entry", "entries").c_str(),
            count_of(counts.bytes, "byte", "bytes").c_str(), part(counts.skipped, "skipped").c_str(),
            part(counts.kept, "not replaced").c_str(), part(counts.failed, "failed").c_str(),
            part(counts.shallow, "with no level left (--strip-components)").c_str(),
            stopped.empty() ? "" : ", stopped before the end", inspect_unmatched_words(unmatched).c_str());
    bool whole = counts.failed == 0 && counts.kept == 0 && stopped.empty() && unmatched == 0 && !output_failed;
    return whole ? 0 : EXIT_DATA_ERROR;
}
