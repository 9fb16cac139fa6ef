// bigfile delete NAME PATTERN...: the set without the entries the patterns
// match; the others are copied as their compressed bytes.
#include <cstdio>

#include "bigfile/change/change_set.h"
#include "bigfile/commands.h"
#include "bigfile/read/selection.h"
#include "bigfile/report.h"

// Left open at the end: command_delete prints change_help and change_raw_names_help right after
// it.
static const char delete_help[] =
    "usage: bigfile delete NAME PATTERN... [-x PATTERN]... [--volume-size SIZE]\n"
    "                      [--dry-run] [--wait] [--quiet]\n"
    "\n"
    "Deletes from the set NAME.000, NAME.001, ... the entries whose stored\n"
    "path a PATTERN matches, as list matches them (the patterns of every\n"
    "command: bigfile --help; a directory's takes all below it). The entries\n"
    "that stay keep their order and their compressed bytes; a directory left\n"
    "with no entry leaves the list. The new set takes the old one's place as\n"
    "pack's does when it replaces a set: the old one stays whole until the\n"
    "new one is.\n"
    "Exit status 1 when a PATTERN matches no entry (the others are deleted).\n"
    "\n"
    "  -x PATTERN, --exclude PATTERN\n"
    "                        keep the entries PATTERN matches (once for each)\n"
    "  --volume-size SIZE    largest big file (as pack takes it; default: the\n"
    "                        largest big file of the set, or 1.44M for a set of\n"
    "                        one big file smaller than that)\n";

// Both options take a value, and the entry with a null name ends the table.
static const option_def delete_options[] = {{"exclude", 'x', true}, {"volume-size", 0, true}, {nullptr, 0, false}};

const option_def *const delete_option_tables[] = {delete_options, change_options, nullptr};

// The command line is checked in full before change_open, so a usage error takes no lock and reads
// no set.
int command_delete(int argc, char **argv) {
    parsed_options opts;
    std::string error;
    if (!parse_options(argc, argv, 0, delete_option_tables, &opts, &error))
        return usage_error("delete", error);
    if (opts.has("help")) {
        fputs(delete_help, stdout);
        fputs(change_help, stdout);
        fputs(change_raw_names_help, stdout);
        return 0;
    }
    // The first positional is NAME and the rest are patterns, so NAME alone is refused rather than
    // taken as a wish to delete everything.
    if (opts.positional.size() < 2) return usage_error("delete", "delete takes NAME and a PATTERN or more");
    std::vector<std::string> patterns(opts.positional.begin() + 1, opts.positional.end());
    if (!check_pattern_arguments(patterns, &error)) return usage_error("delete", error);
    uint64_t big_file_size;
    // The default of 0 means no size was given; the real one can only be worked out once the old
    // set is read.
    if (!parse_big_file_size(opts, 0, &big_file_size, &error)) return usage_error("delete", error);
    change_run r;
    r.command = "delete";
    // A failed change_open leaves the run holding nothing, so there is no change_close on this
    // path.
    if (int status = change_open(&r, opts, false)) return status;
    selection chosen;
    std::vector<std::string> excludes;
    if (opts.every.count("exclude")) excludes = opts.every.at("exclude");
    selection_setup(&chosen, patterns, excludes);
    // Patterns are given as the names are shown.
    for (size_t i = 0; i < r.old.entries.size(); ++i) {
        const old_entry &e = r.old.entries[i];
        // Each old index lands in exactly one list, in the old order. With entries 0, 1 and 2 and
        // a pattern that takes only 1, deleted becomes {1} and the new set keeps 0 and 2.
        if (selection_takes(&chosen, inspect_matched_name(e.destination.c_str(), r.raw_names).c_str())) r.deleted.push_back((long)i);
        else r.entries.push_back({CHANGE_KEPT, (long)i, -1});
    }
    // With false, directories that were already empty in the old set stay listed; only those
    // emptied by this deletion drop out.
    change_keep_empty_directories(&r, false);
    bool unmatched = false;
    // The matched flags are read only after the loop above has offered every entry to the
    // selection; earlier, a pattern could look unmatched too soon.
    for (size_t i = 0; i < chosen.patterns.size(); ++i)
        if (!chosen.matched[i]) {
            complain(&r.out.progress, "no entry matches %s\n", printable(chosen.patterns[i]).c_str());
            unmatched = true;
        }
    // This also covers patterns whose matches were all excluded, so the status is an error even
    // when unmatched is false. change_finish is not reached here, so the lock has to be let go by
    // hand.
    if (r.deleted.empty()) {
        if (!r.quiet) say(&r.out.progress, "%s: nothing to delete, nothing written\n", printable(r.name).c_str());
        change_close(&r);
        return EXIT_DATA_ERROR;
    }
    if (big_file_size == 0) big_file_size = old_set_volume_size(&r.old);
    // Every entry is CHANGE_KEPT, so nothing is compressed: default settings and one job are
    // enough.
    int status = change_finish(&r, pack_settings{}, big_file_size, 1);
    // A failure to write outranks an unmatched pattern, which gives an error status although the
    // other deletions went through.
    return status != 0 ? status : unmatched ? EXIT_DATA_ERROR : 0;
}
