// bigfile test NAME [COUNT] [PATTERN...]: decodes each entry taken to
// nowhere and reports each one that fails and why; nothing is written
// anywhere.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "set_files/set_reader.h"
#include "bigfile/commands.h"
#include "bigfile/read/decode_jobs.h"
#include "bigfile/read/entry_decode.h"
#include "bigfile/read/inspect.h"
#include "bigfile/options.h"
#include "bigfile/progress.h"
#include "bigfile/report.h"

static const char test_help[] =
    "usage: bigfile test NAME [COUNT] [PATTERN...] [-x PATTERN]... [--raw-names]\n"
    "                    [-j N] [--quiet]\n"
    "\n"
    "Decodes every entry of the set to nowhere, or those a PATTERN selects,\n"
    "and reports each one that fails and why, going on with the next entry\n"
    "wherever the layout shows where it begins. Nothing is written. Exit\n"
    "status 0 when every entry tested is good and every PATTERN matched, 1\n"
    "otherwise.\n"
    "  -f NAME, --file NAME     the set NAME, as tar names it (then every argument\n"
    "                           is a COUNT or PATTERN)\n"
    "  -n N, --count N          the set is N big files; every argument after\n"
    "                           NAME is then a PATTERN\n"
    "  -x PATTERN, --exclude PATTERN\n"
    "                           leave out the entries PATTERN matches (once for\n"
    "                           each PATTERN)\n"
    "  -j N, --jobs N           decode N entries at once (default, and 0: one\n"
    "                           per CPU; the report is the same for every N)\n"
    "  --raw-names              show the names with the bytes as stored\n"
    "  -q, --quiet              only the failures: no summary, no progress\n";

static const option_def test_options[] = {
    {"help", 'h', false}, {"jobs", 'j', true}, {"file", 'f', true}, {nullptr, 0, false}};

// One entry taken, to be reported when its turn comes: decoded by a worker
// from where its data lies, or with `why` known when the walk read it.
struct test_job {
    long position;
    std::string name;
    int big_file;
    bool decode;
    entry_location at;
    std::string why;  // the failure, when known before decoding
    // Set by the worker, which allocates nothing.
    entry_outcome outcome;
    entry_read_result read;
};

// One run of the command: the set and the counts so far.
struct test_run {
    inspect_set set;
    long entries = 0, bad = 0;
    bool raw_names = false;
    unsigned jobs = 1;
    decode_pool pool;
    std::vector<test_job> ring;  // the jobs in flight
};

static void report_bad_at(test_run *t, long position, const std::string &name, int big_file,
                          const std::string &why) {
    std::string where = big_file >= 0 ? " (data in " + printable(set_file_name(&t->set.reader, big_file)) + ")" : "";
    ++t->bad;
    say(&t->set.progress, "bad entry %ld, %s%s: %s\n", position, name.c_str(), where.c_str(), why.c_str());
}

static void run_test_job(void *ctx, size_t slot, entry_source *source) {
    test_run *t = static_cast<test_run *>(ctx);
    test_job &job = t->ring[slot];
    if (job.decode) job.outcome = decode_entry_at(source, job.at, nullptr, nullptr, &job.read);
}

// Reports the entries at the front that are decoded; with `all`, waits for
// every one.
static void report_ready(test_run *t, bool all) {
    size_t slot;
    while (decode_pool_front(&t->pool, &slot, all)) {
        test_job &job = t->ring[slot];
        if (job.decode)
            job.why = job.read.state != SET_DATA_OK ? entry_read_failure(&t->set.reader, job.read) : decoder_failure(job.outcome);
        if (!job.why.empty()) report_bad_at(t, job.position, job.name, job.big_file, job.why);
        decode_pool_pop(&t->pool);
    }
}

// The entry's data is passed over here; a worker reads and decodes it.
static long test_visit(void *ctx, const layout_entry &entry, const std::string &refusal,
                       const std::string &pass_failure) {
    test_run *t = static_cast<test_run *>(ctx);
    set_reader *reader = &t->set.reader;
    ++t->entries;
    size_t slot;
    while (!decode_pool_room(&t->pool, &slot)) {
        // The ring is full: the oldest is waited for.
        size_t front;
        decode_pool_front(&t->pool, &front, true);
        report_ready(t, false);
    }
    test_job &job = t->ring[slot];
    job.position = t->set.position;
    job.name = shown_name(entry.destination, t->raw_names);
    job.decode = false;
    job.why.clear();
    if (!refusal.empty()) {
        job.big_file = set_data_first_big_file(&reader->cursor);
        job.why = pass_failure.empty() ? refusal : refusal + "; " + pass_failure;
    } else {
        bool whole = inspect_locate_data(&t->set, entry.compressed_length, &job.at);
        job.big_file = set_data_first_big_file(&reader->cursor);
        // Data the set cannot deliver is its failure, decoded or not.
        if (!whole) job.why = inspect_entry_failure(&t->set, entry_outcome{});
        else job.decode = true;
    }
    decode_pool_add(&t->pool);
    report_ready(t, false);
    return t->entries;
}

const option_def *const test_option_tables[] = {test_options, inspect_options, nullptr};

int command_test(int argc, char **argv) {
    parsed_options opts;
    std::string error;
    if (!parse_options(argc, argv, 0, test_option_tables, &opts, &error))
        return usage_error("test", error);
    if (opts.has("help")) {
        fputs(test_help, stdout);
        return 0;
    }
    test_run t;
    inspect_set *set = &t.set;
    t.raw_names = opts.has("raw-names");
    if (!parse_jobs(opts, &t.jobs, &error)) return usage_error("test", error);
    if (int status = inspect_open(set, opts, "test")) return status;
    set->only_prints = true;

    std::string stopped;
    decode_pool_start(&t.pool, t.jobs, &set->reader, run_test_job, &t);
    t.ring.resize(t.pool.capacity);
    if (inspect_read_header(set, &stopped)) stopped = inspect_walk(set, test_visit, &t);
    report_ready(&t, true);
    decode_pool_stop(&t.pool);
    set_close(&set->reader);
    if (!stopped.empty()) say(&set->progress, "stopped: %s\n", stopped.c_str());
    int unmatched = inspect_report_unmatched(set);
    bool good = t.bad == 0 && stopped.empty() && unmatched == 0;
    // "all good" only for entries that were there to test.
    std::string said = good && t.entries == 0 && selection_active(&set->chosen) ? ", the selection takes none"
                       : good ? ", all good"
                              : ", " + std::to_string(t.bad) + " bad" + (stopped.empty() ? "" : ", stopped before the end") +
                                    inspect_unmatched_words(unmatched);
    if (!set->quiet)
        say(&set->progress, "%s: %s%s\n", printable(set->name).c_str(),
            count_of((unsigned long long)t.entries, "entry", "entries").c_str(), said.c_str());
    return good ? 0 : EXIT_DATA_ERROR;
}
