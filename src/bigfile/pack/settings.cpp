/*
 * Turns the parsed options shared by the commands that write a set into compression settings, a
 * big file size and the rules of the walk. The tables and help texts stand beside the functions
 * that read them, so an option is changed in all three places. The parsing and checking functions
 * return false with a message in *error. pack_rules_from reports nothing and relies on
 * check_pack_name_options having passed first.
 */
#include "bigfile/pack/settings.h"

#include "set/layout_writer.h"
#include "dcl/implode.h"
#include "bigfile/coding_options.h"
#include "bigfile/pack/output.h"
#include "bigfile/pack/volume.h"
#include "bigfile/report.h"

const option_def pack_coding_options[] = {
    {"binary", 0, false}, {"ascii", 0, false}, {"auto", 0, false}, {"dict", 0, true},
    {"level", 0, true},   {"jobs", 'j', true}, {nullptr, 0, false}};

// DICTIONARY_AND_LEVEL_HELP is joined to its neighbours by the compiler, so it has to be a string
// literal that ends in a newline.
const char pack_coding_help[] =
    "  --auto                each entry in the literal coding its bytes cost\n"
    "                        less in as literals (default)\n"
    "  --binary, --ascii     every entry in that literal coding\n"
    DICTIONARY_AND_LEVEL_HELP
    "  -j, --jobs N          compress on N threads (default, and 0: one per\n"
    "                        CPU; a file over 256k is shared in pieces of\n"
    "                        256k; the set is the same for every N)\n";

// The default is written out by hand here and must be kept equal to DEFAULT_BIG_FILE_SIZE.
const char pack_volume_size_help[] =
    "  --volume-size SIZE    largest big file: bytes, or with k, M or G (1024-based:\n"
    "                        1440k, 1.5M), or a floppy by its name: 160k, 180k,\n"
    "                        320k, 360k, 720k, 1.2M, 1.44M, 2.88M (their real\n"
    "                        capacities; default 1.44M, 1457664 bytes)\n";

// On failure *settings may be partly filled, since the coding is stored before the dictionary and
// level are parsed; callers must not use it then.
bool parse_pack_settings(const parsed_options &opts, pack_settings *settings, unsigned *jobs, std::string *error) {
    if (!parse_jobs(opts, jobs, error)) return false;
    // Each has() counts as 0 or 1, so --binary with --auto makes 2 and is refused.
    int codings = opts.has("binary") + opts.has("ascii") + opts.has("auto");
    if (codings > 1) {
        *error = "give one of --binary, --ascii and --auto";
        return false;
    }
    // With at most one of the three given, --auto and no option at all both end at
    // PACK_CODING_AUTO.
    settings->coding = opts.has("binary") ? DCL_CODING_BINARY
                       : opts.has("ascii") ? DCL_CODING_ASCII
                                           : PACK_CODING_AUTO;
    unsigned dict;
    dcl_level level;
    if (!parse_dictionary_and_level(opts, &dict, &level, error)) return false;
    settings->dict = dict;
    settings->level = level;
    return true;
}

bool parse_big_file_size(const parsed_options &opts, uint64_t fallback, uint64_t *big_file_size, std::string *error) {
    *big_file_size = fallback;
    // The fallback is already stored, so without the option the function succeeds with it. The
    // smallest size accepted is LAYOUT_MAX_ENTRY_FIELDS and the largest MAX_BIG_FILE_SIZE.
    if (opts.has("volume-size") &&
        !parse_volume_size(opts.given.at("volume-size"), LAYOUT_MAX_ENTRY_FIELDS, MAX_BIG_FILE_SIZE, big_file_size)) {
        *error = "--volume-size \"" + printable(opts.given.at("volume-size")) + "\": give a number of bytes from " +
                 std::to_string(LAYOUT_MAX_ENTRY_FIELDS) + " to " + std::to_string(MAX_BIG_FILE_SIZE) +
                 ", a size in k, M or G that comes to whole bytes (1440k, 1.5M), or a floppy: " + pack_floppy_names;
        return false;
    }
    return true;
}

// dos-names alone sets the fourth field: its value may be left out, and check_pack_name_options
// takes the empty one as refuse.
const option_def pack_name_options[] = {
    {"exclude", 'x', true},          {"dos-names", 0, true, true},  {"raw-names", 0, false},
    {"follow-symlinks", 'L', false}, {"follow-outside", 0, false}, {"skip-unstorable", 0, false},
    {nullptr, 0, false}};

const char pack_name_help[] =
    "  -x PATTERN, --exclude PATTERN\n"
    "                        leave out the paths below the set's top (\"/\"\n"
    "                        between levels) that PATTERN matches, a directory\n"
    "                        with all below it (once for each PATTERN; the\n"
    "                        patterns of every command: bigfile --help)\n"
    "  -L, --follow-symlinks\n"
    "                        pack what a symlink points to, when that lies\n"
    "                        inside the inputs (a link to nothing, one that\n"
    "                        leaves them and one that loops cannot be stored)\n"
    "  --follow-outside      -L that also follows links leaving the inputs\n"
    "  --dos-names           refuse names DOS could not hold, instead of a\n"
    "                        warning each\n"
    "  --skip-unstorable     leave out what cannot be stored, a line each, and\n"
    "                        go on, instead of stopping\n"
    "  --raw-names           store the host names' bytes as they are, instead of\n"
    "                        UTF-8 names in code page 437 (on Windows, where a\n"
    "                        name is characters, the bytes of its UTF-8)\n";

bool check_pack_name_options(const parsed_options &opts, bool shorten, std::string *error) {
    if (!opts.has("dos-names")) return true;
    const std::string &how = opts.given.at("dos-names");
    if (how.empty() || how == "refuse") return true;
    // A command that passes shorten as false falls through to the error, which then names refuse
    // as the one value it takes.
    if (how == "shorten" && shorten) return true;
    *error = shorten ? "--dos-names takes refuse or shorten"
                     : "--dos-names takes refuse here (short names are made for a whole tree, by pack)";
    return false;
}

bool check_walk_paths(const parsed_options &opts, const char *what, std::string *error) {
    if (!check_path_options(opts, {{"directory", "a directory"}}, error)) return false;
    // The emptiness test also guards the begin() + 1 below, which skips NAME.
    if (opts.has("directory") || opts.positional.empty()) return true;
    return check_path_arguments({opts.positional.begin() + 1, opts.positional.end()}, what, error);
}

// The rules keep the output pointer as the context of both leave-out callbacks, so the pack_output
// must outlive the walk.
pack_walk_rules pack_rules_from(const parsed_options &opts, pack_output *output, const char *command) {
    pack_walk_rules rules;
    rules.command = command;
    rules.shorten_offered = rules.command == "pack";  // the one command that names a whole tree
    rules.leave_out = output_leaves_out;
    rules.leave_out_file = output_leaves_out_file;
    rules.leave_out_ctx = output;
    // --exclude may be repeated, so its patterns are read from every, not from given.
    if (opts.every.count("exclude")) rules.excludes = opts.every.at("exclude");
    rules.raw_names = opts.has("raw-names");
    // Any value but shorten means refuse here, which holds only because other words were turned
    // down earlier. Without the option the default of pack_walk_rules stays.
    if (opts.has("dos-names"))
        rules.dos_names = opts.given.at("dos-names") == "shorten" ? PACK_DOS_NAMES_SHORTEN : PACK_DOS_NAMES_REFUSE;
    rules.follow_outside = opts.has("follow-outside");
    // --follow-outside turns on link following by itself, so it is read first.
    rules.follow_links = opts.has("follow-symlinks") || rules.follow_outside;
    rules.skip_unstorable = opts.has("skip-unstorable");
    return rules;
}
