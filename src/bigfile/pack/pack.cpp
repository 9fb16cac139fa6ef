// bigfile pack NAME DIR: the tree below DIR as a set NAME.000, NAME.001, ...
#include <cstdio>
#include <cstring>
#include <thread>

#include "set/layout_writer.h"
#include "dcl/implode.h"
#include "host/host_paths.h"
#include "bigfile/commands.h"
#include "bigfile/failure.h"
#include "bigfile/options.h"
#include "bigfile/pack/encode.h"
#include "bigfile/pack/jobs.h"
#include "bigfile/pack/join.h"
#include "bigfile/pack/output.h"
#include "bigfile/pack/spill.h"
#include "bigfile/pack/swap.h"
#include "bigfile/pack/volume.h"
#include "bigfile/pack/walk.h"
#include "bigfile/progress.h"
#include "bigfile/report.h"
#include "bigfile/set_name.h"

static const char pack_help[] =
    "usage: bigfile pack NAME DIR [options]\n"
    "\n"
    "Packs the tree below DIR into the set NAME.000, NAME.001, ... (NAME may\n"
    "hold a directory, and be given as NAME.000; its base name has at most 8\n"
    "characters, none of \\ / : * ? \" < > | . or a control byte) and prints\n"
    "the count of big files to give to torvask.\n"
    "\n"
    "  --volume-size SIZE    largest big file: bytes, or with k or M (1024-based:\n"
    "                        1440k, 1.5M), or a floppy by its name: 160k, 180k,\n"
    "                        320k, 360k, 720k, 1.2M, 1.44M, 2.88M (their real\n"
    "                        capacities; default 1.44M, 1457664 bytes)\n"
    "  -x PATTERN, --exclude PATTERN\n"
    "                        leave out the paths below DIR (\"/\" between levels)\n"
    "                        that PATTERN matches, a directory with all below\n"
    "                        it (once for each PATTERN; the patterns of every\n"
    "                        command: bigfile --help)\n"
    "  --dos-names           refuse names DOS could not hold, instead of a\n"
    "                        warning each\n"
    "  --raw-names           store the host names' bytes as they are, instead of\n"
    "                        UTF-8 names in code page 437 (on Windows, where a\n"
    "                        name is characters, the bytes of its UTF-8)\n"
    "  --auto                each entry in the literal coding its bytes cost\n"
    "                        less in as literals (default)\n"
    "  --binary, --ascii     every entry in that literal coding\n"
    "  --dict 1024|2048|4096 dictionary size (default 4096)\n"
    "  --level fast|default|best  compression effort (default: default)\n"
    "  -j, --jobs N          compress on N threads (default, and 0: one per\n"
    "                        CPU; a file over 256k is shared in pieces of\n"
    "                        256k; the set is the same for every N)\n"
    "  --force               replace an existing set of that name\n"
    "  --wait                wait for another pack of NAME into that directory to\n"
    "                        end, instead of stopping (one runs at a time)\n"
    "  --quiet               errors and warnings alone: no progress, no summary\n"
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
    {"volume-size", 0, true}, {"binary", 0, false}, {"ascii", 0, false}, {"auto", 0, false},
    {"dict", 0, true},        {"level", 0, true},   {"force", 0, false}, {"quiet", 'q', false},
    {"exclude", 'x', true},     {"dos-names", 0, false}, {"raw-names", 0, false}, {"jobs", 'j', true},
    {"wait", 0, false},       {"help", 'h', false},
    {nullptr, 0, false}};

constexpr uint64_t DEFAULT_BIG_FILE_SIZE = 1457664;
// A FAT file holds at most 4 GB - 1.
constexpr uint64_t MAX_BIG_FILE_SIZE = 4294967295u;

// One run of the command: where the set goes, its writer, the entry being
// joined from its pieces, and the progress display.
struct pack_run {
    pack_output output;
    layout_writer writer;
    pack_spill spill;
    pack_join join;
    progress_display progress;
    uint64_t progress_base = 0;  // bytes of the pieces taken
    long entries_done = 0;
};

// The sink knows best why a write failed.
static failure write_failure(const pack_run *p, layout_write_result r) {
    return r == LAYOUT_WRITE_FAILED ? p->output.failed : refused(layout_write_result_words(r));
}

static bool parse_settings(const parsed_options &opts, pack_settings *settings, uint64_t *big_file_size,
                           unsigned *jobs, std::string *error) {
    if (!parse_jobs(opts, jobs, error)) return false;
    int codings = opts.has("binary") + opts.has("ascii") + opts.has("auto");
    if (codings > 1) {
        *error = "give one of --binary, --ascii and --auto";
        return false;
    }
    settings->coding = opts.has("binary") ? DCL_CODING_BINARY
                       : opts.has("ascii") ? DCL_CODING_ASCII
                                           : PACK_CODING_AUTO;
    settings->dict = 4096;
    if (opts.has("dict")) {
        const std::string &d = opts.given.at("dict");
        if (d != "1024" && d != "2048" && d != "4096") {
            *error = "--dict takes 1024, 2048 or 4096";
            return false;
        }
        settings->dict = (unsigned)std::stoul(d);
    }
    settings->level = DCL_LEVEL_DEFAULT;
    if (opts.has("level")) {
        const std::string &l = opts.given.at("level");
        if (l == "fast") settings->level = DCL_LEVEL_FAST;
        else if (l == "best") settings->level = DCL_LEVEL_BEST;
        else if (l != "default") {
            *error = "--level takes fast, default or best";
            return false;
        }
    }
    *big_file_size = DEFAULT_BIG_FILE_SIZE;
    if (opts.has("volume-size") &&
        !parse_volume_size(opts.given.at("volume-size"), LAYOUT_MAX_ENTRY_FIELDS, MAX_BIG_FILE_SIZE, big_file_size)) {
        *error = "--volume-size \"" + printable(opts.given.at("volume-size")) + "\": give a number of bytes from " +
                 std::to_string(LAYOUT_MAX_ENTRY_FIELDS) + " to " + std::to_string(MAX_BIG_FILE_SIZE) +
                 ", a size in k or M that comes to whole bytes (1440k, 1.5M), or a floppy: " + pack_floppy_names;
        return false;
    }
    return true;
}

// torvask takes a base name of at most 8 characters that DOS allows as a
// file name, to which it adds ".000", ...; the directory part of NAME is a
// host path and may hold anything.
static bool check_base_name(const std::string &base, std::string *error) {
    if (base.empty() || base.size() > 8) {
        *error = "the base name of NAME must have 1 to 8 characters";
        return false;
    }
    for (unsigned char c : base) {
        if (c < 0x20 || c == 0x7F) {
            *error = "the base name of NAME must not hold a control byte";
            return false;
        }
        if (c == '.') {
            *error = "the base name of NAME must not hold a \".\" (the set adds \".000\", ...)";
            return false;
        }
        if (strchr("\\/:*?\"<>|", c)) {
            *error = std::string("the base name of NAME must not hold a \"") + (char)c +
                     "\" (DOS does not allow it in a file name)";
            return false;
        }
    }
    return true;
}

// What the pool hands each piece to.
struct pool_taker {
    pack_run *run;
    const pack_tree *tree;
    failure *error;
};

// Writes an entry's fields, then its data: the stream of a file of one
// piece, or the pieces joined.
static bool write_entry(pack_run *p, const pack_file &file, const piece_stream *whole, failure *error) {
    uint64_t length = whole ? whole->bytes.size() : join_length(&p->join);
    if (length > (uint64_t)INT32_MAX) {
        *error = refused("the compressed entry of " + file.path + " is longer than 2147483647 bytes");
        return false;
    }
    layout_writer *writer = &p->writer;
    layout_write_result r = layout_write_entry(writer, file.directory_index, file.name.c_str(), (int32_t)length);
    if (r == LAYOUT_WRITE_OK) {
        if (whole) {
            r = layout_write_data(writer, whole->bytes.data(), whole->bytes.size());
        } else if (!join_write(&p->join, &p->spill, writer, &r) && r == LAYOUT_WRITE_OK) {
            *error = p->spill.failed;
            return false;
        }
    }
    if (r != LAYOUT_WRITE_OK) {
        *error = write_failure(p, r);
        return false;
    }
    ++p->entries_done;
    return true;
}

static bool take_piece(void *ctx, const pack_unit &unit, piece_stream *stream) {
    pool_taker *t = static_cast<pool_taker *>(ctx);
    pack_run *p = t->run;
    const pack_file &file = t->tree->files[unit.file];
    const bool last = unit.piece + 1 == unit.pieces;
    if (unit.pieces > 1 && !join_piece(&p->join, &p->spill, stream)) {
        *t->error = p->spill.failed;
        return false;
    }
    if (last && !write_entry(p, file, unit.pieces == 1 ? stream : nullptr, t->error)) return false;
    p->progress_base += last ? file.size - (uint64_t)unit.piece * PACK_PIECE : PACK_PIECE;
    progress_update(&p->progress, p->progress_base, p->entries_done);
    return true;
}

// Writes the whole set; false with *error on any failure.
static bool write_set(pack_run *p, const pack_tree &tree, const pack_settings &settings, uint64_t big_file_size,
                      unsigned jobs, failure *error) {
    std::vector<const char *> names;
    for (const std::string &d : tree.directories) names.push_back(d.c_str());
    layout_writer *writer = &p->writer;
    layout_writer_start(writer, big_file_size, output_start, output_write, &p->output);
    layout_write_result r = layout_write_directories(writer, names.data(), (int)names.size());
    if (r == LAYOUT_WRITE_HEADER_TOO_BIG) {
        *error = refused("the directory list (" + std::to_string(layout_header_size(names.data(), (int)names.size())) +
                         " bytes) does not fit in a big file of " + std::to_string(big_file_size) + " bytes");
        return false;
    }
    if (r != LAYOUT_WRITE_OK) {
        *error = write_failure(p, r);
        return false;
    }
    progress_start(&p->progress, tree.total_size, (long)tree.files.size());
    p->progress_base = 0;
    p->entries_done = 0;
    pool_taker taker{p, &tree, error};
    if (!encode_in_order(tree, settings, jobs, take_piece, &taker, error)) return false;
    progress_end(&p->progress);
    return true;
}

// The run once the set's lock is held: the walk, the writing, the swap.
static int pack_locked(pack_run *run, const parsed_options &opts, const std::string &base, const std::string &dir,
                       const pack_settings &settings, uint64_t big_file_size, unsigned jobs) {
    pack_run &p = *run;
    progress_display *shown = &p.progress;
    failure failed;
    pack_walk_rules rules;
    rules.leave_out = output_leaves_out;
    rules.leave_out_ctx = &p.output;
    if (opts.every.count("exclude")) rules.excludes = opts.every.at("exclude");
    rules.raw_names = opts.has("raw-names");
    rules.dos_names = opts.has("dos-names");
    pack_tree tree;
    pack_walk_report report;
    walk_result walked = walk_tree(opts.positional[1], rules, &tree, &report);
    if (walked != WALK_DONE) {
        for (const failure &problem : report.problems) complain(shown, "%s\n", failure_words(problem).c_str());
        if (walked == WALK_REFUSED)
            complain(shown, "pack stopped: %s in the tree, nothing written\n",
                     count_of(report.problems.size(), "problem", "problems").c_str());
        return EXIT_DATA_ERROR;
    }
    for (const std::string &warning : report.warnings) complain(shown, "warning: %s\n", warning.c_str());
    // The spill goes beside the set, where the room for it is needed anyway.
    p.spill.dir = dir.empty() ? "." : dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir;
    bool written = write_set(&p, tree, settings, big_file_size, jobs, &failed);
    spill_close(&p.spill);
    if (!written) {
        progress_end(shown);
        output_abandon(&p.output);
        complain(shown, "%s; nothing written\n", failure_words(failed).c_str());
        return EXIT_DATA_ERROR;
    }
    std::string warning;
    std::vector<failure> messages;
    int count = layout_big_files(&p.writer);
    swap_result placed = output_finish(&p.output, count, &messages, &warning);
    if (placed == SWAP_FAILED) {
        for (size_t i = 0; i < messages.size(); ++i)
            complain(shown, "%s%s\n", failure_words(messages[i]).c_str(), i == 0 ? "; nothing written" : "");
        return EXIT_DATA_ERROR;
    }
    for (const failure &message : messages) complain(shown, "%s\n", failure_words(message).c_str());
    if (!warning.empty()) complain(shown, "warning: %s\n", warning.c_str());
    if (opts.has("quiet")) return placed == SWAP_DONE ? 0 : EXIT_DATA_ERROR;  // errors alone
    say(shown, "%s, %s: %llu bytes packed into %llu\n", count_of(tree.files.size(), "file", "files").c_str(),
        count_of(tree.directories.size(), "directory listed", "directories listed").c_str(),
        (unsigned long long)tree.total_size, (unsigned long long)p.output.written);
    if (!report.warnings.empty())
        say(shown, "%s (--dos-names refuses them)\n",
            count_of(report.warnings.size(), "name DOS could not hold", "names DOS could not hold").c_str());
    say(shown, "%d %s: torvask %s %d\n", count, count == 1 ? "big file" : "big files", base.c_str(), count);
    return placed == SWAP_DONE ? 0 : EXIT_DATA_ERROR;
}

int command_pack(int argc, char **argv) {
    parsed_options opts;
    std::string error;
    if (!parse_options(argc, argv, 0, pack_options, &opts, &error)) return usage_error("pack", error);
    if (opts.has("help")) {
        fputs(pack_help, stdout);
        return 0;
    }
    if (opts.positional.size() != 2) return usage_error("pack", "pack takes NAME and DIR");
    pack_settings settings;
    uint64_t big_file_size;
    unsigned jobs;
    if (!parse_settings(opts, &settings, &big_file_size, &jobs, &error)) return usage_error("pack", error);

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
    int status = pack_locked(&p, opts, base, dir, settings, big_file_size, jobs);
    output_release(&p.output);
    return status;
}
