// bigfile test NAME [COUNT] [PATTERN...]: decodes each entry taken to
// nowhere and reports each one that fails and why; nothing is written
// anywhere.
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "set/set_reader.h"
#include "bigfile/commands.h"
#include "bigfile/decode_jobs.h"
#include "bigfile/entry_decode.h"
#include "bigfile/inspect.h"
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
    "  -n N, --count N          the set is N big files; every argument after\n"
    "                           NAME is then a PATTERN\n"
    "  -x PATTERN, --exclude PATTERN\n"
    "                           leave out the entries PATTERN matches (once for\n"
    "                           each PATTERN)\n"
    "  -j N, --jobs N           decode N entries at once (default: one per CPU;\n"
    "                           the report is the same for every N)\n"
    "  --raw-names              show the names with the bytes as stored\n"
    "  -q, --quiet              only the failures: no summary, no progress\n";

static const option_def test_options[] = {{"help", 'h', false}, {"jobs", 'j', true}, {nullptr, 0, false}};

// An entry handed to the workers, to be reported when its turn comes. With
// `why` set its outcome was known when it was read.
struct test_pending {
    long position;
    std::string name;
    int big_file;
    std::string why;
};

// One run of the command: the set and the counts so far.
struct test_run {
    inspect_set set;
    long entries = 0, bad = 0;
    bool raw_names = false;
    unsigned jobs = 1;
    decode_pool pool;
    std::deque<test_pending> pending;  // in set order, as in the pool
};

static void report_bad_at(test_run *t, long position, const std::string &name, int big_file,
                          const std::string &why) {
    std::string where = big_file >= 0 ? " (data in " + set_file_name(&t->set.reader, big_file) + ")" : "";
    ++t->bad;
    say(&t->set.progress, "bad entry %ld, %s%s: %s\n", position, name.c_str(), where.c_str(), why.c_str());
}

static void report_bad(test_run *t, const layout_entry &entry, int big_file, const std::string &why) {
    report_bad_at(t, t->set.position, shown_name(entry.destination, t->raw_names), big_file, why);
}

// Reports the entries at the front that are decoded; with `all`, waits for
// every one.
static void report_ready(test_run *t, bool all) {
    for (;;) {
        entry_outcome outcome;
        if (!decode_pool_take(&t->pool, &outcome)) {
            if (!all || decode_pool_empty(&t->pool)) return;
            decode_pool_wait(&t->pool);
            continue;
        }
        test_pending p = std::move(t->pending.front());
        t->pending.pop_front();
        std::string why = p.why.empty() ? decoder_failure(outcome) : p.why;
        if (!why.empty()) report_bad_at(t, p.position, p.name, p.big_file, why);
    }
}

// The entry goes after those before it, once there is room for it.
static void queue_entry(test_run *t, const layout_entry &entry, uint64_t size, int big_file, const std::string &why) {
    for (;;) {
        report_ready(t, false);
        if (decode_pool_has_room(&t->pool, size)) break;
        decode_pool_wait(&t->pool);
    }
    t->pending.push_back({t->set.position, shown_name(entry.destination, t->raw_names), big_file, why});
}

// With workers: the entry's data read whole here and decoded by one of
// them, or here as one thread would when it is too large to hold.
static long test_visit_jobs(test_run *t, const layout_entry &entry) {
    set_reader *reader = &t->set.reader;
    entry_outcome none{};
    int32_t length = entry.compressed_length < 0 ? 0 : entry.compressed_length;
    if ((uint64_t)length > DECODE_HELD_BYTES) {
        decode_pool_flush(&t->pool);  // the workers go on while this one is decoded here
        entry_outcome outcome = decode_entry_data(reader, entry.compressed_length, nullptr, nullptr);
        std::string why = entry_good(reader, outcome) ? "" : inspect_entry_failure(&t->set, outcome);
        queue_entry(t, entry, 0, outcome.first_big_file, why);
        decode_pool_add_done(&t->pool, none);
        return t->entries;
    }
    std::vector<char> data((size_t)length);
    set_data_begin(reader, entry.compressed_length);
    data.resize(set_data_read(reader, data.data(), data.size()));
    int big_file = set_data_first_big_file(reader);
    if (set_data_status(reader) != SET_DATA_OK) {
        // Nothing more can be found; its failure is the data's.
        queue_entry(t, entry, 0, big_file, inspect_entry_failure(&t->set, none));
        decode_pool_add_done(&t->pool, none);
        return t->entries;
    }
    queue_entry(t, entry, data.size(), big_file, "");
    decode_pool_add(&t->pool, data);
    return t->entries;
}

static long test_visit(void *ctx, const layout_entry &entry, const std::string &refusal,
                       const std::string &pass_failure) {
    test_run *t = static_cast<test_run *>(ctx);
    set_reader *reader = &t->set.reader;
    ++t->entries;
    if (!refusal.empty()) {
        std::string why = pass_failure.empty() ? refusal : refusal + "; " + pass_failure;
        if (t->jobs > 1) {
            queue_entry(t, entry, 0, set_data_first_big_file(reader), why);
            decode_pool_add_done(&t->pool, entry_outcome{});
        } else {
            report_bad(t, entry, set_data_first_big_file(reader), why);
        }
        return t->entries;
    }
    if (t->jobs > 1) return test_visit_jobs(t, entry);
    entry_outcome outcome = decode_entry_data(reader, entry.compressed_length, nullptr, nullptr);
    if (!entry_good(reader, outcome)) {
        report_bad(t, entry, outcome.first_big_file, inspect_entry_failure(&t->set, outcome));
    }
    return t->entries;
}

int command_test(int argc, char **argv) {
    parsed_options opts;
    std::string error;
    if (!parse_options(argc, argv, 0, {test_options, inspect_options}, &opts, &error))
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

    std::string stopped;
    if (t.jobs > 1 && decode_pool_start(&t.pool, t.jobs) == 0) t.jobs = 1;
    if (inspect_read_header(set, &stopped)) stopped = inspect_walk(set, test_visit, &t);
    if (t.jobs > 1) {
        report_ready(&t, true);
        decode_pool_stop(&t.pool);
    }
    set_close(&set->reader);
    if (!stopped.empty()) say(&set->progress, "stopped: %s\n", stopped.c_str());
    bool unmatched = inspect_report_unmatched(set);
    bool good = t.bad == 0 && stopped.empty();
    std::string counted = count_of((unsigned long long)t.entries, "entry", "entries");
    if (!set->quiet && good) say(&set->progress, "%s: %s, all good\n", set->name.c_str(), counted.c_str());
    else if (!set->quiet)
        say(&set->progress, "%s: %s, %ld bad%s\n", set->name.c_str(), counted.c_str(), t.bad,
            stopped.empty() ? "" : ", stopped before the end");
    return good && !unmatched ? 0 : EXIT_DATA_ERROR;
}
