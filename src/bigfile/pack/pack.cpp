// bigfile pack NAME DIR: the tree below DIR as a set NAME.000, NAME.001, ...
#include <cstdio>

#include "host/host_paths.h"
#include "bigfile/commands.h"
#include "bigfile/failure.h"
#include "bigfile/options.h"
#include "bigfile/pack/names.h"
#include "bigfile/pack/output.h"
#include "bigfile/pack/settings.h"
#include "bigfile/pack/walk.h"
#include "bigfile/pack/walk_told.h"
#include "bigfile/pack/write_set.h"
#include "bigfile/progress.h"
#include "bigfile/report.h"
#include "bigfile/set_name.h"

static const char pack_help_usage[] =
    "usage: bigfile pack NAME DIR [options]\n"
    "\n"
    "Packs the tree below DIR into the set NAME.000, NAME.001, ... (NAME may\n"
    "hold a directory, and be given as NAME.000; its base name has at most 8\n"
    "characters, none of \\ / : * ? \" < > | . or a control byte) and prints\n"
    "the count of big files to give to torvask.\n"
    "\n";
static const char pack_help_rest[] =
    "  --force               replace an existing set of that name\n"
    "  --wait                wait for another pack of NAME into that directory to\n"
    "                        end, instead of stopping (one runs at a time)\n"
    "  --quiet               errors alone: no progress, no summary, no warning\n"
    "\n"
    "Names DOS could not hold (not 8.3, or holding * ? \" < > | + , ; = [ ] :,\n"
    "a space or a control byte) are packed with a warning each, or refused with\n"
    "--dos-names. Every problem of the tree is listed, one line each, before\n"
    "anything is written, and nothing is: symlinks and special files in DIR\n"
    "(on Windows every reparse point: a symbolic link, a junction; leave them\n"
    "out with --exclude), unreadable files or directories, names that are not\n"
    "UTF-8 (on POSIX, where a name is bytes; a Windows name always is) or have\n"
    "no form in code page 437 (unless --raw-names), file names longer than 12\n"
    "characters, names holding a \"\\\" or starting like a drive (\"C:\"), names\n"
    "in one directory that differ only in case, directory or destination\n"
    "paths longer than 259, more than 64 directories.\n"
    "Refused as well: files that change while they are packed, more than 1000\n"
    "big files, entries longer than 2147483647 bytes, a directory list larger\n"
    "than one big file. The set's own big files and temporaries are left out\n"
    "when the set is written inside DIR.\n"
    "\n"
    "One pack of NAME runs in its directory at a time: another one says so and\n"
    "stops, or with --wait waits for its turn. A big file of the name that\n"
    "appears while the set is written is never replaced.\n";

static const option_def pack_options[] = {
    {"volume-size", 0, true}, {"force", 0, false}, {"quiet", 'q', false},
    {"wait", 0, false},       {"help", 'h', false}, {nullptr, 0, false}};

// The run once the set's lock is held: the walk, the writing, the swap.
static int pack_locked(pack_run *run, const parsed_options &opts, const std::string &base,
                       const pack_settings &settings, uint64_t big_file_size, unsigned jobs) {
    pack_run &p = *run;
    progress_display *shown = &p.progress;
    pack_walk_rules rules = pack_rules_from(opts, &p.output);
    pack_tree tree;
    pack_walk_report report;
    walk_result walked = walk_tree(opts.positional[1], rules, &tree, &report);
    if (!pack_walk_told(shown, walked, report)) return EXIT_DATA_ERROR;
    // The spill goes beside the set, where the room for it is needed anyway.
    p.spill.dir = output_shown_dir(&p.output);
    pack_plan plan;
    plan.tree = &tree;
    if (!pack_write_set(&p, plan, settings, big_file_size, jobs)) return EXIT_DATA_ERROR;
    int count = 0;
    swap_result placed = pack_place_set(&p, &count);
    if (placed == SWAP_FAILED) return EXIT_DATA_ERROR;
    if (opts.has("quiet")) return placed == SWAP_DONE ? 0 : EXIT_DATA_ERROR;  // errors alone
    say(shown, "%s, %s: %s packed into %llu\n", count_of(tree.files.size(), "file", "files").c_str(),
        count_of(tree.directories.size(), "directory listed", "directories listed").c_str(),
        count_of(tree.total_size, "byte", "bytes").c_str(), (unsigned long long)p.output.written);
    pack_warnings_counted(shown, report);
    say(shown, "%d %s: torvask %s %d\n", count, count == 1 ? "big file" : "big files", base.c_str(), count);
    return placed == SWAP_DONE ? 0 : EXIT_DATA_ERROR;
}

int command_pack(int argc, char **argv) {
    parsed_options opts;
    std::string error;
    if (!parse_options(argc, argv, 0, {pack_options, pack_name_options, pack_coding_options}, &opts, &error))
        return usage_error("pack", error);
    if (opts.has("help")) {
        fputs(pack_help_usage, stdout);
        fputs(pack_volume_size_help, stdout);
        fputs(pack_name_help, stdout);
        fputs(pack_coding_help, stdout);
        fputs(pack_help_rest, stdout);
        return 0;
    }
    if (opts.positional.size() != 2) return usage_error("pack", "pack takes NAME and DIR");
    pack_settings settings;
    uint64_t big_file_size;
    unsigned jobs;
    if (!parse_pack_settings(opts, &settings, &jobs, &error) ||
        !parse_big_file_size(opts, DEFAULT_BIG_FILE_SIZE, &big_file_size, &error))
        return usage_error("pack", error);

    const std::string name = set_name_argument(opts.positional[0]);
    host_path_parts parts = host_split_path(name);
    const std::string &dir = parts.directory, &base = parts.last;
    if (!check_base_name(base, &error)) return usage_error("pack", error);
    pack_run p;
    progress_display *shown = &p.progress;
    progress_setup(shown, opts.has("quiet"));

    failure failed;
    if (!output_prepare(&p.output, dir, base, opts.has("force"), opts.has("wait"), &failed)) {
        complain(shown, "%s\n", failure_words(failed).c_str());
        return EXIT_DATA_ERROR;
    }
    int status = pack_locked(&p, opts, base, settings, big_file_size, jobs);
    output_release(&p.output);
    return status;
}
