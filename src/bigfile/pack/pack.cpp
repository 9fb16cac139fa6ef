// bigfile pack NAME INPUT...: the inputs as a set NAME.000, NAME.001, ...
#include <cstdio>

#include "host/host_paths.h"
#include "bigfile/commands.h"
#include "bigfile/failure.h"
#include "bigfile/options.h"
#include "bigfile/pack/name_map.h"
#include "bigfile/pack/names.h"
#include "bigfile/pack/output.h"
#include "bigfile/pack/settings.h"
#include "bigfile/pack/walk.h"
#include "bigfile/pack/walk_told.h"
#include "bigfile/pack/write_set.h"
#include "bigfile/progress.h"
#include "bigfile/report.h"
#include "bigfile/set_name.h"

// The help page is printed in pieces by command_pack, which sets the shared option texts from
// settings.cpp between these three arrays. Each piece therefore ends in a newline and keeps the
// same column layout, since the next one goes straight after it.
static const char pack_help_usage[] =
    "usage: bigfile pack NAME DIR|FILE... [options]\n"
    "       bigfile pack NAME -C DIR [PATH...] [options]\n"
    "\n"
    "Packs the inputs into the set NAME.000, NAME.001, ... (NAME may hold a\n"
    "directory, and be given as NAME.000; its base name has at most 8\n"
    "characters, none of \\ / : * ? \" < > | . or a control byte) and prints\n"
    "the count of big files to give to torvask. One DIR alone is stored as the\n"
    "tree below it, as before; several inputs, or a FILE, each by its own name\n"
    "with all below it; with -C the PATHs below DIR by their paths from DIR\n"
    "(none: the tree below DIR). An input named is followed when it is a\n"
    "symlink.\n"
    "\n"
    "  -C, --directory DIR   store the PATHs given by their paths below DIR\n";
// pack's own lines among those of the names.
static const char pack_help_names[] =
    "  --dos-names=shorten   store each name DOS could not hold as a short name\n"
    "                        made as Windows makes one (\"Long file.txt\" as\n"
    "                        LONGFI~1.TXT), each listed\n"
    "  --map FILE            with --dos-names=shorten, write each name made\n"
    "                        short to FILE: its stored path, a tab, its path\n"
    "                        below the set's top (\\\\, \\t and \\n escaped)\n";
// Closes the help page: the blank line inside ends the option list, so a new option line belongs
// above it.
static const char pack_help_rest[] =
    "  --force               replace an existing set of that name\n"
    "  --wait                wait for another pack or change of NAME in that\n"
    "                        directory to end, instead of stopping (one runs at\n"
    "                        a time)\n"
    "  --quiet               errors alone: no progress, no summary, no warning\n"
    "\n"
    "Names DOS could not hold (not 8.3, or holding * ? \" < > | + , ; = [ ] :,\n"
    "a space or a control byte) are packed with a warning each, refused with\n"
    "--dos-names, or made short names with --dos-names=shorten, which also\n"
    "makes names of file names longer than 12 characters, of names with no\n"
    "form in code page 437 and of names that clash in case. Every problem of\n"
    "the inputs is listed, one line each, before anything is written, and\n"
    "nothing is: symlinks (unless followed) and special files (on Windows\n"
    "every reparse point: a symbolic link, a junction; leave them out with\n"
    "--exclude), unreadable files or directories, names that are not UTF-8 (on\n"
    "POSIX, where a name is bytes; a Windows name always is) or have no form\n"
    "in code page 437 (unless --raw-names), file names longer than 12\n"
    "characters, names holding a \"\\\" or starting like a drive (\"C:\"), names\n"
    "in one directory that differ only in case, directory or destination\n"
    "paths longer than 259, more than 64 directories. With --skip-unstorable\n"
    "all of these but the unreadable and the 64 directories are left out.\n"
    "Refused as well: files that change while they are packed, more than 1000\n"
    "big files, entries longer than 2147483647 bytes, a directory list larger\n"
    "than one big file. The set's own big files and temporaries are left out\n"
    "when the set is written inside the inputs or a link leads to them.\n"
    "\n"
    "One pack of NAME runs in its directory at a time: another one says so and\n"
    "stops, or with --wait waits for its turn. A big file of the name that\n"
    "appears while the set is written is never replaced.\n";

// Each entry gives the long name, the letter or 0, and whether a value follows. The entry with a
// null name ends the table and must stay last.
static const option_def pack_options[] = {
    {"volume-size", 0, true}, {"force", 0, false},     {"quiet", 'q', false}, {"wait", 0, false},
    {"help", 'h', false},     {"directory", 'C', true}, {"map", 0, true},     {nullptr, 0, false}};

// The run once the set's lock is held: the walk, the writing, the swap.
static int pack_locked(pack_run *run, const parsed_options &opts, const std::string &base,
                       const pack_settings &settings, uint64_t big_file_size, unsigned jobs) {
    // Early returns below need not let the set's lock go: command_pack calls output_release
    // whatever status comes back.
    pack_run &p = *run;
    progress_display *shown = &p.progress;
    // The map takes the place of a file of its name once the set is in
    // place: never of one of the set's own.
    if (opts.has("map") && output_owns_path(&p.output, opts.given.at("map"))) {
        complain(shown, "--map %s names one of the set's own files; nothing written\n",
                 printable(opts.given.at("map")).c_str());
        return EXIT_DATA_ERROR;
    }
    // The rules keep a pointer to p.output, so that the walk can tell the set's own files from
    // inputs when the set is written inside them.
    pack_walk_rules rules = pack_rules_from(opts, &p.output, "pack");
    pack_inputs inputs;
    // The first positional is NAME, so the inputs start at the second. command_pack has refused an
    // empty list, which makes begin() + 1 valid; with -C the range may be empty, and the tree
    // below DIR is then packed.
    inputs.paths.assign(opts.positional.begin() + 1, opts.positional.end());
    inputs.below_given = opts.has("directory");
    if (inputs.below_given) inputs.below = opts.given.at("directory");
    inputs.one_directory_below = true;
    pack_tree tree;
    pack_walk_report report;
    walk_result walked = walk_inputs(inputs, rules, &tree, &report);
    if (!pack_walk_told(shown, walked, report, rules)) return EXIT_DATA_ERROR;
    // The spill goes beside the set, where the room for it is needed anyway.
    p.spill.dir = output_shown_dir(&p.output);
    // The plan only points at the tree, so the tree has to stay alive and in place while
    // pack_write_set runs.
    pack_plan plan;
    plan.tree = &tree;
    if (!pack_write_set(&p, plan, settings, big_file_size, jobs)) return EXIT_DATA_ERROR;
    int count = 0;
    // Up to here the big files exist under temporary names; this call gives them the set's names
    // and fills count for the summary.
    swap_result placed = pack_place_set(&p, &count);
    if (placed == SWAP_FAILED) return EXIT_DATA_ERROR;
    // A result that is neither SWAP_FAILED nor SWAP_DONE still goes on to the map and the summary,
    // but the command exits with an error.
    int status = placed == SWAP_DONE ? 0 : EXIT_DATA_ERROR;
    // Written once the set is in place, so that a map is never of a set
    // that is not there.
    std::string map = opts.has("map") ? opts.given.at("map") : "";
    failure failed;
    // The name map is made only when a path was given. A failed write does not undo the set, which
    // is in place by now; it only turns the exit status into an error.
    if (!map.empty() && !write_name_map(map, name_map_text(report.renamed, rules.raw_names), &failed)) {
        complain(shown, "%s\n", failure_words(failed).c_str());
        status = EXIT_DATA_ERROR;
        map.clear();  // the names are listed nowhere
    }
    // The status is settled before this return, so --quiet drops the summary and the warnings but
    // not a failure's exit code.
    if (opts.has("quiet")) return status;  // errors alone
    // The cast matches %llu, since uint64_t is a different type on some platforms.
    say(shown, "%s, %s: %s packed into %llu\n", count_of(tree.files.size(), "file", "files").c_str(),
        count_of(tree.directories.size(), "directory listed", "directories listed").c_str(),
        count_of(tree.total_size, "byte", "bytes").c_str(), (unsigned long long)p.output.written);
    pack_warnings_counted(shown, report, map);
    // The line ends in a command ready to type: a set GAME of three big files gives "3 big files:
    // torvask GAME 3".
    say(shown, "%d %s: torvask %s %d\n", count, count == 1 ? "big file" : "big files", base.c_str(), count);
    return status;
}

// The parser takes these tables as one list of options, ended by the null pointer; the two shared
// ones come from settings.cpp.
const option_def *const pack_option_tables[] = {pack_options, pack_name_options, pack_coding_options, nullptr};

// Checks the whole command line first, so that a usage error comes before any lock is taken or
// file made. Then it takes the set's lock, runs pack_locked under it and releases it.
int command_pack(int argc, char **argv) {
    parsed_options opts;
    std::string error;
    if (!parse_options(argc, argv, 0, pack_option_tables, &opts, &error))
        return usage_error("pack", error);
    // Looked at before the positionals are counted, so that --help works without a NAME.
    if (opts.has("help")) {
        fputs(pack_help_usage, stdout);
        fputs(pack_volume_size_help, stdout);
        fputs(pack_name_help, stdout);
        fputs(pack_help_names, stdout);
        fputs(pack_coding_help, stdout);
        fputs(pack_help_rest, stdout);
        return 0;
    }
    // NAME alone is enough only with -C: "pack SET" is refused, while "pack SET -C DIR" packs the
    // tree below DIR.
    if (opts.positional.empty() || (opts.positional.size() < 2 && !opts.has("directory")))
        return usage_error("pack", "pack takes NAME and what to pack: DIR, FILE..., or -C DIR [PATH...]");
    pack_settings settings;
    uint64_t big_file_size;
    unsigned jobs;
    // The chain stops at the first check that fails, so error holds that one's message. settings,
    // jobs and big_file_size start without values and may be used only after the whole chain has
    // passed.
    if (!parse_pack_settings(opts, &settings, &jobs, &error) ||
        !parse_big_file_size(opts, DEFAULT_BIG_FILE_SIZE, &big_file_size, &error) ||
        !check_pack_name_options(opts, true, &error) || !check_walk_paths(opts, "DIR or FILE", &error) ||
        !check_path_options(opts, {{"map", "a file"}}, &error))
        return usage_error("pack", error);
    // The test for dos-names comes before its at(), which needs the key to be there. --dos-names
    // alone or with refuse is turned down too, as neither makes a short name to list.
    if (opts.has("map") && (!opts.has("dos-names") || opts.given.at("dos-names") != "shorten"))
        return usage_error("pack", "--map writes the names --dos-names=shorten makes: give both");

    const std::string name = set_name_argument(opts.positional[0]);
    host_path_parts parts = host_split_path(name);
    // Both are references into parts, which must therefore outlive them. An empty dir stands for
    // the current directory.
    const std::string &dir = parts.directory, &base = parts.last;
    if (!check_base_name(base, &error)) return usage_error("pack", error);
    pack_run p;
    progress_display *shown = &p.progress;
    // Done before output_prepare, whose failure is already reported through this display.
    progress_setup(shown, opts.has("quiet"));

    failure failed;
    // Nothing is held after a failure here, so this return skips output_release.
    if (!output_prepare(&p.output, dir, base, opts.has("force"), opts.has("wait"), &failed)) {
        complain(shown, "%s\n", failure_words(failed).c_str());
        return EXIT_DATA_ERROR;
    }
    int status = pack_locked(&p, opts, base, settings, big_file_size, jobs);
    // Reached after success and failure alike; a return added between output_prepare and this call
    // would leave the lock held.
    output_release(&p.output);
    return status;
}
