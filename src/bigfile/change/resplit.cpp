// bigfile resplit NAME --volume-size SIZE: the same entries, their
// compressed bytes as they are, cut into big files of another size.
#include <cstdio>

#include "bigfile/change/change_set.h"
#include "bigfile/commands.h"
#include "bigfile/report.h"

static const char resplit_help[] =
    "usage: bigfile resplit NAME [--volume-size] SIZE [--dry-run] [--wait] [--quiet]\n"
    "\n"
    "Cuts the set NAME.000, NAME.001, ... again into big files of SIZE: the\n"
    "same directory list and the same entries in the same order, each one's\n"
    "compressed bytes copied as they are. SIZE may also follow NAME without\n"
    "--volume-size. The new set takes the old one's place as pack's does when\n"
    "it replaces a set (the old one stays whole until the new one is), and the\n"
    "count of big files to give to torvask is printed.\n"
    "\n";

static const char resplit_size_help[] =
    "  --volume-size SIZE    largest big file, as pack takes it: bytes, or with k\n"
    "                        or M (1024-based), or a floppy by its name (360k)\n";

// The size is also taken as a second positional, which command_resplit moves into this option.
static const option_def resplit_options[] = {{"volume-size", 0, true}, {nullptr, 0, false}};

const option_def *const resplit_option_tables[] = {resplit_options, change_options, nullptr};

// As in delete, all checks of the command line come before change_open, so a usage error leaves
// the set unread and unlocked.
int command_resplit(int argc, char **argv) {
    parsed_options opts;
    std::string error;
    if (!parse_options(argc, argv, 0, resplit_option_tables, &opts, &error))
        return usage_error("resplit", error);
    if (opts.has("help")) {
        fputs(resplit_help, stdout);
        fputs(resplit_size_help, stdout);
        fputs(change_help, stdout);
        return 0;
    }
    // SIZE after NAME is --volume-size.
    if (opts.positional.size() == 2 && !opts.has("volume-size")) opts.given["volume-size"] = opts.positional[1];
    else if (opts.positional.size() != 1) return usage_error("resplit", "resplit takes NAME and SIZE");
    // Reached without a size only when NAME stands alone. Two positionals together with
    // --volume-size were refused above, so the size cannot come from two places.
    if (!opts.has("volume-size")) return usage_error("resplit", "resplit needs --volume-size SIZE");
    // Drops SIZE now that it is stored as the option, so that both spellings look the same from
    // here on, with NAME as the sole positional.
    opts.positional.resize(1);
    uint64_t big_file_size;
    if (!parse_big_file_size(opts, DEFAULT_BIG_FILE_SIZE, &big_file_size, &error)) return usage_error("resplit", error);
    change_run r;
    r.command = "resplit";
    if (int status = change_open(&r, opts, false)) return status;
    // Keeps every old entry, and as sorted stays false the old order holds. The size is not
    // compared with the present cut, so change_finish is called even when the two agree.
    change_keep_all(&r);
    // Kept entries need no compression, hence default settings and one job. change_finish lets the
    // lock go itself, so no change_close follows.
    return change_finish(&r, pack_settings{}, big_file_size, 1);
}
