// bigfile compare NAME DIR [PATTERN...]: decodes each entry taken and
// compares it with the file it would be extracted as under DIR, reporting
// each one that differs, is missing or cannot be compared; with --extra
// also the files under DIR that no entry names. Nothing is written.
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "host/host.h"
#include "host/host_paths.h"
#include "host/host_tree.h"
#include "host/same_file.h"
#include "set_files/set_reader.h"
#include "bigfile/commands.h"
#include "bigfile/failure.h"
#include "bigfile/read/decode_jobs.h"
#include "bigfile/read/entry_compare.h"
#include "bigfile/read/entry_decode.h"
#include "bigfile/read/inspect.h"
#include "bigfile/read/json.h"
#include "bigfile/out_of_memory.h"
#include "bigfile/options.h"
#include "bigfile/progress.h"
#include "bigfile/report.h"

static const char compare_help[] =
    "usage: bigfile compare NAME DIR [PATTERN...] [-x PATTERN]... [--extra]\n"
    "                       [--json] [-n COUNT] [-j N] [--raw-names] [--quiet]\n"
    "\n"
    "Decodes every entry of the set, or those a PATTERN selects, and compares\n"
    "it with the file that extract would write for it under DIR (names\n"
    "matched as extract matches them, in any case). Prints a line for each\n"
    "entry whose file differs, is missing, is no regular file or cannot be\n"
    "read, and for each entry that cannot be decoded; nothing is written.\n"
    "Exit status 0 when every file is the same, 1 otherwise (and when a\n"
    "PATTERN matches no entry).\n"
    "  --extra                  also a line for each file under DIR that no\n"
    "                           entry names (of those a PATTERN selects)\n"
    "  --json                   the same as one JSON document, every entry in it\n"
    "  -n N, --count N          the set is N big files\n"
    "  -x PATTERN, --exclude PATTERN\n"
    "                           leave out the entries and files PATTERN matches\n"
    "                           (once for each PATTERN)\n"
    "  -j N, --jobs N           decode N entries at once (default: one per CPU;\n"
    "                           the report is the same for every N)\n"
    "  --raw-names              names with the bytes as stored, as extract\n"
    "                           --raw-names writes them\n"
    "  -q, --quiet              only the lines of differences: no summary, no\n"
    "                           progress\n";

// Options of this command alone. --raw-names, also asked for below, comes from inspect_options,
// joined to these in compare_option_tables.
static const option_def compare_options[] = {
    {"extra", 0, false}, {"json", 0, false}, {"help", 'h', false}, {"jobs", 'j', true}, {nullptr, 0, false}};

// VERDICT_BAD is a fault on the entry's side, in the set or its data. VERDICT_UNREADABLE is one on
// the side of the file under DIR.
enum compare_verdict { VERDICT_SAME, VERDICT_DIFFERS, VERDICT_MISSING, VERDICT_NOT_A_FILE, VERDICT_BAD,
                       VERDICT_UNREADABLE };

static const char *verdict_word(compare_verdict v) {
    switch (v) {
    case VERDICT_SAME: return "same";
    case VERDICT_DIFFERS: return "differs";
    case VERDICT_MISSING: return "missing";
    case VERDICT_NOT_A_FILE: return "not a file";
    case VERDICT_BAD: return "bad";
    case VERDICT_UNREADABLE: return "unreadable";
    }
    return "";
}

// One entry taken, reported when its turn comes.
struct compare_job {
    std::string stored;  // the entry's path as stored
    std::string path;    // the DOS path extract writes it as
    // Kept apart from `error` because the walk sets this one before the job is handed over, while
    // the worker writes the other.
    std::string why;     // a failure of the entry known before decoding
    bool compare;        // its data can be read: a worker compares it
    entry_location at;
    // Set by the worker.
    compare_verdict verdict;
    std::string file;    // the host path compared with
    // Has a meaning only with VERDICT_DIFFERS, and is 0 for the other verdicts.
    uint64_t differs_at;
    entry_shorter shorter;  // whether the difference is that one of the two ends
    std::string error;   // why it is bad or unreadable
};

// `entries` is the sum of same, differ, missing and bad. `extra` counts files that belong to no
// entry, so it stays outside that sum.
struct compare_counts {
    long entries = 0, same = 0, differ = 0, missing = 0, bad = 0, extra = 0;
};

// State of one run. The workers get at it through the pool's context and write only to the ring
// slot they were given; the counts, the keys and first_row change on the caller's side, in the
// walk and the reports.
struct compare_run {
    inspect_set set;
    std::string directory;  // DIR as given
    bool json = false, raw_names = false, extra = false;
    compare_counts counts;
    unsigned jobs = 1;
    decode_pool pool;
    std::vector<compare_job> ring;
    // Filled only with --extra, and complete only once the walk is over.
    std::unordered_set<std::string> keys;  // of the entries' files (host_dos_path_key)
    bool first_row = true;
};

// A host path below DIR as the user sees it, DIR in front.
static std::string under_directory(const compare_run *c, std::string host) {
    while (host.size() > 2 && host[0] == '.' && (host[1] == '/' || host[1] == '\\')) host.erase(0, 2);
    // With DIR "out", the host path "./a/b" has lost its "./" by now and is joined as "a/b". With
    // DIR "." it is shown without any prefix.
    return c->directory == "." ? host : host_join_path(c->directory, host);
}

// Finds the entry's file under DIR and compares it; on a worker's thread.
static void compare_entry(compare_run *c, compare_job *job, entry_source *source) {
    dos_tree *tree = &c->set.tree;
    // Worked out before anything can fail, so that every verdict has a path to report.
    job->file = under_directory(c, host_map_dos_path(tree, job->path.c_str()));
    // The slot may still hold the results of an earlier job, so both fields are reset before any
    // return.
    job->differs_at = 0;
    job->shorter = SHORTER_NEITHER;
    // An entry refused during the walk has no usable `at`, so neither its data nor its file is
    // looked at.
    if (!job->compare) {
        job->verdict = VERDICT_BAD;
        job->error = job->why;
        return;
    }
    host_presence present = host_exists_listed_dos(tree, job->path.c_str());
    if (present == HOST_MISSING) {
        job->verdict = VERDICT_MISSING;
        return;
    }
    host_info info = host_stat(host_map_dos_path(tree, job->path.c_str()).c_str(), true);
    // Not being able to tell whether the file is there is a failure of its own, and is not
    // reported as a missing file.
    if (present == HOST_UNKNOWN || info.kind == HOST_KIND_UNKNOWN) {
        job->verdict = VERDICT_UNREADABLE;
        job->error = failure_words(failed_call("cannot look it up"));
        return;
    }
    if (info.kind == HOST_KIND_MISSING) {  // a dangling symlink
        job->verdict = VERDICT_MISSING;
        return;
    }
    // Tested before the open: opening a FIFO to read, for one, could wait for a writer without
    // end.
    if (info.kind != HOST_KIND_FILE) {
        job->verdict = VERDICT_NOT_A_FILE;
        return;
    }
    host_file *file = host_open_dos(tree, job->path.c_str(), "rb");
    if (!file) {
        job->verdict = VERDICT_UNREADABLE;
        job->error = failure_words(failed_call("cannot open"));
        return;
    }
    // `source` belongs to the running thread, and `at` was found by the walk, so the worker does
    // not go through the set's directory again.
    entry_comparison result = entry_compare_at(source, job->at, file);
    host_close(file);
    switch (result.match) {
    case ENTRY_SAME: job->verdict = VERDICT_SAME; break;
    case ENTRY_DIFFERS:
        job->verdict = VERDICT_DIFFERS;
        job->differs_at = result.differs_at;
        job->shorter = result.shorter;
        break;
    case ENTRY_UNDECODED:
        job->verdict = VERDICT_BAD;
        // Two causes end up here: the entry's bytes could not be read from the set, or they were
        // read and the decoder rejected them. The read state is looked at first, as the decoder's
        // outcome explains nothing when its input failed.
        job->error = result.read.state != SET_DATA_OK ? entry_read_failure(&c->set.reader, result.read)
                                                      : decoder_failure(result.outcome);
        break;
    case ENTRY_FILE_FAILED:
        job->verdict = VERDICT_UNREADABLE;
        // host_close has run since the read failed and may have changed errno, so the code kept in
        // the result is used in place of failed_call.
        job->error = failure_words(failure{"cannot read", "", result.file_error});
        break;
    }
}

// The pool knows only slot numbers; this turns one into the job in the ring.
static void run_compare_job(void *ctx, size_t slot, entry_source *source) {
    compare_run *c = static_cast<compare_run *>(ctx);
    compare_entry(c, &c->ring[slot], source);
}

// The line of a difference, or for --json the entry's object.
static void report_job(compare_run *c, const compare_job &job) {
    compare_counts &n = c->counts;
    ++n.entries;
    switch (job.verdict) {
    case VERDICT_SAME: ++n.same; break;
    case VERDICT_DIFFERS: ++n.differ; break;
    case VERDICT_MISSING: ++n.missing; break;
    // Whatever kept the two from being compared counts as bad, whichever side it came from. The
    // summary calls these "failed".
    case VERDICT_NOT_A_FILE:
    case VERDICT_UNREADABLE:
    case VERDICT_BAD: ++n.bad; break;
    }
    // JSON gets an object for every entry, the same ones included, while the text form below says
    // nothing of those.
    if (c->json) {
        // The comma goes in front of each row but the first, so rows can be written as they come
        // without knowing which is the last.
        std::string row = std::string(c->first_row ? "\n  " : ",\n  ") + "{\"path\": " + json_name(job.stored, c->raw_names) +
                          ", \"file\": " + json_string(job.file) + ", \"result\": " + json_string(verdict_word(job.verdict)) +
                          ", \"differs_at\": " + (job.verdict == VERDICT_DIFFERS ? std::to_string(job.differs_at) : "null") +
                          ", \"error\": " + (job.error.empty() ? "null" : json_string(job.error)) + "}";
        c->first_row = false;
        say(&c->set.progress, "%s", row.c_str());
        return;
    }
    std::string file = printable(job.file);
    switch (job.verdict) {
    case VERDICT_SAME: break;
    case VERDICT_DIFFERS:
        // A length that differs says so: "differs at byte 3" alone would
        // point at a byte that is not there.
        say(&c->set.progress, "%s: differs at byte %llu%s\n", file.c_str(), (unsigned long long)job.differs_at,
            job.shorter == SHORTER_FILE   ? ": the file ends there"
            : job.shorter == SHORTER_DATA ? ": the entry ends there"
                                          : "");
        break;
    case VERDICT_MISSING: say(&c->set.progress, "%s: missing\n", file.c_str()); break;
    case VERDICT_NOT_A_FILE: say(&c->set.progress, "%s: not a regular file\n", file.c_str()); break;
    case VERDICT_UNREADABLE: say(&c->set.progress, "%s: %s\n", file.c_str(), job.error.c_str()); break;
    case VERDICT_BAD:
        say(&c->set.progress, "%s: bad entry %s: %s\n", file.c_str(), shown_name(job.stored, c->raw_names).c_str(),
            job.error.c_str());
        break;
    }
}

// Reports the entries at the front that are compared; with `all`, waits
// for every one.
static void report_ready(compare_run *c, bool all) {
    size_t slot;
    // Stops at the first job that has not run, which keeps the order of the set. With jobs 0 and 2
    // done and 1 still running, only 0 is reported; 2 waits until 1 is done.
    while (decode_pool_front(&c->pool, &slot, all)) {
        report_job(c, c->ring[slot]);
        // Only after the report, since the slot may be filled with another entry once it is
        // popped.
        decode_pool_pop(&c->pool);
    }
}

// Called by the walk for each entry: fills a slot, hands it to the pool and reports what has
// finished. The result is the number of entries reported so far, which may be behind the number
// added.
static long compare_visit(void *ctx, const layout_entry &entry, const std::string &refusal,
                          const std::string &pass_failure) {
    compare_run *c = static_cast<compare_run *>(ctx);
    size_t slot;
    // The ring is full. Waiting for the oldest job and then reporting it frees at least one slot,
    // so the loop comes to an end.
    while (!decode_pool_room(&c->pool, &slot)) {
        size_t front;
        decode_pool_front(&c->pool, &front, true);
        report_ready(c, false);
    }
    compare_job &job = c->ring[slot];
    job.stored = entry.destination;
    job.path = inspect_host_name(entry.destination, c->raw_names);
    // Slots are used again, so what the last job left in these fields has to go, or its error
    // would show up under this entry.
    job.error.clear();
    job.why.clear();
    job.compare = false;
    // A refused entry still goes through the pool with its reason in `why`, so that its line comes
    // out in its place among the others.
    if (!refusal.empty()) {
        job.why = pass_failure.empty() ? refusal : refusal + "; " + pass_failure;
    } else if (!inspect_locate_data(&c->set, entry.compressed_length, &job.at)) {
        job.why = inspect_entry_failure(&c->set, entry_outcome{});
    } else {
        job.compare = true;
    }
    // Done for refused entries too: their files have a name in the set, and so are not extra.
    if (c->extra) c->keys.insert(host_dos_path_key(&c->set.tree, job.path.c_str()));
    // From here on the job may be running. The caller leaves the slot alone until
    // decode_pool_front gives it back.
    decode_pool_add(&c->pool);
    report_ready(c, false);
    return c->counts.entries;
}

// The files below `relative` ("" for DIR itself) that no entry names and
// the selection takes, in name order; a directory that cannot be read is a
// line of its own.
static void find_extra(compare_run *c, const std::string &relative, std::vector<std::string> *extra, bool *failed) {
    // Paths here are relative to the current directory, which command_compare has changed to DIR.
    // under_directory puts DIR back in front for messages and results.
    std::vector<std::string> names;
    std::string here = relative.empty() ? "." : relative;
    if (host_list_directory(here.c_str(), &names) != 0) {
        failure why = failed_call("cannot read directory", under_directory(c, here));
        out_of_memory_if(why.code);
        // The search goes on with the other directories; `failed` keeps the exit status from being
        // 0.
        complain(&c->set.progress, "%s\n", failure_words(why).c_str());
        *failed = true;
        return;
    }
    for (const std::string &name : names) {
        std::string path = relative.empty() ? name : host_join_path(relative, name);
        host_info info = host_stat(path.c_str());
        // A directory is searched but never listed as extra itself, so an empty one leaves no
        // line.
        if (info.kind == HOST_KIND_DIRECTORY) {
            find_extra(c, path, extra, failed);
            continue;
        }
        // The set's own big files, when they lie under DIR, are no extra.
        if (info.kind == HOST_KIND_FILE && set_holding(&c->set.reader, info.device, info.inode) >= 0) continue;
        // The host path is turned back into a DOS path and put through the same key function as
        // the entries' paths in compare_visit. Comparing the names directly would miss files whose
        // host name is spelled otherwise than the entry's.
        std::string dos = host_reach_as_dos(path);
        if (c->keys.count(host_dos_path_key(&c->set.tree, dos.c_str()))) continue;
        // Files left out by the selection are not extra: their entries were not visited either, so
        // they have no key above.
        if (!selection_would_take(&c->set.chosen, path.c_str())) continue;
        extra->push_back(under_directory(c, path));
    }
}

static void report_extra(compare_run *c, bool *failed) {
    std::vector<std::string> extra;
    find_extra(c, "", &extra, failed);
    // print_summary and the exit status read this count, so it is set for both forms of output.
    c->counts.extra = (long)extra.size();
    if (c->json) {
        // The first bracket closes the "entries" array. The "extra" array is left open for
        // print_summary to close.
        std::string out = "],\n \"extra\": [";
        for (size_t i = 0; i < extra.size(); ++i) out += (i ? ", " : "") + json_string(extra[i]);
        say(&c->set.progress, "%s", out.c_str());
        return;
    }
    for (const std::string &path : extra) say(&c->set.progress, "%s: extra\n", printable(path).c_str());
}

static void print_summary(compare_run *c, const std::string &stopped) {
    const compare_counts &n = c->counts;
    if (c->json) {
        // The bracket closes whichever array is still open: "extra" when report_extra has run,
        // otherwise "entries". Without --extra the total is null and not 0, as nothing was
        // searched.
        std::string out = std::string("],\n \"totals\": {\"entries\": ") + std::to_string(n.entries) +
                          ", \"same\": " + std::to_string(n.same) + ", \"differ\": " + std::to_string(n.differ) +
                          ", \"missing\": " + std::to_string(n.missing) + ", \"bad\": " + std::to_string(n.bad) +
                          ", \"extra\": " + (c->extra ? std::to_string(n.extra) : "null") +
                          "},\n \"stopped\": " + (stopped.empty() ? "null" : json_string(stopped)) + "}\n";
        say(&c->set.progress, "%s", out.c_str());
        return;
    }
    // Comes before the test of --quiet, so an early end is told even then.
    if (!stopped.empty()) say(&c->set.progress, "stopped: %s\n", stopped.c_str());
    if (c->set.quiet) return;
    std::string counted = count_of((unsigned long long)n.entries, "entry", "entries");
    std::string dir = printable(c->directory);
    // A set or selection of no entries does not get this line, and falls through to the counts.
    if (n.entries > 0 && n.entries == n.same && n.extra == 0 && stopped.empty()) {
        say(&c->set.progress, "%s: %s, all the same under %s\n", printable(c->set.name).c_str(), counted.c_str(),
            dir.c_str());
        return;
    }
    // For 3 entries with one file missing this gives "2 the same, 0 different, 1 missing, 0
    // failed".
    std::string parts = std::to_string(n.same) + " the same, " + std::to_string(n.differ) + " different, " +
                        std::to_string(n.missing) + " missing, " + std::to_string(n.bad) + " failed";
    if (c->extra) parts += ", " + std::to_string(n.extra) + " extra";
    say(&c->set.progress, "%s: %s under %s: %s%s\n", printable(c->set.name).c_str(), counted.c_str(), dir.c_str(),
        parts.c_str(), stopped.empty() ? "" : ", stopped before the end");
}

const option_def *const compare_option_tables[] = {compare_options, inspect_options, nullptr};

// The order matters from the open to the close: the set is opened, the directory changed, the pool
// started, the walk run and its jobs reported, the pool stopped, the extra files searched for, and
// only then the reader closed.
int command_compare(int argc, char **argv) {
    parsed_options opts;
    std::string error;
    if (!parse_options(argc, argv, 0, compare_option_tables, &opts, &error))
        return usage_error("compare", error);
    if (opts.has("help")) {
        fputs(compare_help, stdout);
        return 0;
    }
    if (opts.positional.size() < 2) return usage_error("compare", "compare needs the NAME of a set and a DIR");
    if (!check_path_arguments({opts.positional[1]}, "DIR", &error)) return usage_error("compare", error);
    compare_run c;
    c.directory = opts.positional[1];
    // DIR is taken out so that inspect_open sees only NAME and the patterns: "set out *.txt"
    // becomes "set *.txt".
    opts.positional.erase(opts.positional.begin() + 1);
    c.json = opts.has("json");
    c.raw_names = opts.has("raw-names");
    c.extra = opts.has("extra");
    if (!parse_jobs(opts, &c.jobs, &error)) return usage_error("compare", error);
    inspect_set *set = &c.set;
    set->bare_count = false;
    // Before the change of directory below, because a relative NAME is meant from where the user
    // stands.
    if (int status = inspect_open(set, opts, "compare")) return status;
    set->only_prints = true;
    // Every DOS path is mapped below the current directory (the big files
    // were found by absolute path).
    if (host_change_directory(&set->tree, c.directory.c_str()) != 0) {
        complain(&set->progress, "%s\n", failure_words(failed_call("cannot enter directory", c.directory)).c_str());
        set_close(&set->reader);
        return EXIT_DATA_ERROR;
    }
    if (c.json)
        say(&set->progress, "{\"set\": %s, \"directory\": %s,\n \"entries\": [", json_string(set->name).c_str(),
            json_string(c.directory).c_str());
    std::string stopped;
    decode_pool_start(&c.pool, c.jobs, &set->reader, run_compare_job, &c);
    // The capacity depends on how many workers did start: 4 give 4 * 1024 = 4096 slots, 32 give 16
    // * 1024 = 16384, none gives 1. The ring must have its full size before the first job is
    // added, as growing it later would move jobs the workers are using.
    c.ring.resize(c.pool.capacity);
    // When the header fails, the walk is skipped and `stopped` keeps the reason. Entries added
    // before a walk stopped are still reported below.
    if (inspect_read_header(set, &stopped)) stopped = inspect_walk(set, compare_visit, &c);
    // Has to come before decode_pool_stop, which drops the jobs that have not run.
    report_ready(&c, true);
    // The workers read through set->reader, so they are joined before it is closed.
    decode_pool_stop(&c.pool);
    bool unreadable = false;
    // The reader is still open here because find_extra asks it which files are the set's own.
    if (c.extra && !standard_output_failed()) report_extra(&c, &unreadable);
    set_close(&set->reader);
    print_summary(&c, stopped);
    // Called whatever the comparison gave, so a pattern that matched nothing is told even when
    // files differ.
    bool unmatched = inspect_report_unmatched(set);
    const compare_counts &n = c.counts;
    // No entries at all passes this test (0 == 0), as long as nothing is extra, stopped or
    // unreadable.
    bool all_same = n.entries == n.same && n.extra == 0 && stopped.empty() && !unreadable;
    return all_same && !unmatched ? 0 : EXIT_DATA_ERROR;
}
