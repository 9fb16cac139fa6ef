// bigfile test NAME [COUNT] [PATTERN...]: decodes each entry taken to
// nowhere and reports each one that fails and why; nothing is written
// anywhere.
#include <cstdio>
#include <string>

#include "set/set_reader.h"
#include "bigfile/commands.h"
#include "bigfile/entry_decode.h"
#include "bigfile/inspect.h"
#include "bigfile/options.h"
#include "bigfile/progress.h"
#include "bigfile/report.h"

static const char test_help[] =
    "usage: bigfile test NAME [COUNT] [PATTERN...] [-x PATTERN]... [--raw-names]\n"
    "                    [--quiet]\n"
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
    "  --raw-names              show the names with the bytes as stored\n"
    "  -q, --quiet              only the failures: no summary, no progress\n";

static const option_def test_options[] = {{"help", 'h', false}, {nullptr, 0, false}};

// One run of the command: the set and the counts so far.
struct test_run {
    inspect_set set;
    long entries = 0, bad = 0;
    bool raw_names = false;
};

static void report_bad(test_run *t, const layout_entry &entry, int big_file, const std::string &why) {
    std::string where = big_file >= 0 ? " (data in " + set_file_name(&t->set.reader, big_file) + ")" : "";
    say(&t->set.progress, "bad entry %ld, %s%s: %s\n", t->set.position,
        shown_name(entry.destination, t->raw_names).c_str(),
        where.c_str(), why.c_str());
}

static long test_visit(void *ctx, const layout_entry &entry, const std::string &refusal,
                       const std::string &pass_failure) {
    test_run *t = static_cast<test_run *>(ctx);
    set_reader *reader = &t->set.reader;
    ++t->entries;
    if (!refusal.empty()) {
        ++t->bad;
        report_bad(t, entry, set_data_first_big_file(reader),
                   pass_failure.empty() ? refusal : refusal + "; " + pass_failure);
        return t->entries;
    }
    entry_outcome outcome = decode_entry_data(reader, entry.compressed_length, nullptr, nullptr);
    if (!entry_good(reader, outcome)) {
        ++t->bad;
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
    if (int status = inspect_open(set, opts, "test")) return status;

    std::string stopped;
    if (inspect_read_header(set, &stopped)) stopped = inspect_walk(set, test_visit, &t);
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
