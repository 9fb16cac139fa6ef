// bigfile add NAME PATH...: files and trees added to a set, replacing its
// entries of the same names; the others are copied as their compressed
// bytes, and only what is added is compressed.
#include <cstdio>
#include <map>

#include "bigfile/change/change_set.h"
#include "bigfile/commands.h"
#include "bigfile/pack/walk_told.h"
#include "bigfile/report.h"

static const char add_help[] =
    "usage: bigfile add NAME PATH... [options]\n"
    "       bigfile add NAME -C DIR PATH... [options]\n"
    "\n"
    "Adds each PATH, a file or a directory with the tree below it, to the set\n"
    "NAME.000, NAME.001, ..., stored by its last level and what lies below it\n"
    "(\"docs/a.txt\" as a.txt, \"docs\" as docs\\...), or with -C by its path\n"
    "below DIR (\"add GAME -C tree docs/a.txt\" as docs\\a.txt). An entry of the\n"
    "set that names the same file as one given, as extract would write it (in\n"
    "any case), is replaced; every other entry is copied as its compressed\n"
    "bytes. A set that does not exist is made. The entries and the directory\n"
    "list are in pack's order. The new set takes the old one's place as\n"
    "pack's does when it replaces a set: the old one stays whole until the\n"
    "new one is. What pack refuses in a tree is refused here, each problem a\n"
    "line, before anything is written.\n"
    "\n"
    "  -C, --directory DIR   store the PATHs given by their paths below DIR\n"
    "  --volume-size SIZE    largest big file (as pack takes it; default: the\n"
    "                        largest big file of the set, or 1.44M for a set of\n"
    "                        one big file smaller than that)\n";

static const option_def add_options[] = {{"directory", 'C', true}, {"volume-size", 0, true}, {nullptr, 0, false}};

// The entries of the set that name a file given: replaced by it, each file
// once; the files that name none are added.
static bool plan_additions(change_run *r) {
    // Keys come from change_walked_key, made as the host would write the name, so they compare
    // with the keys of the old entries whatever the case.
    std::map<std::string, long> given;  // key -> the walked file
    bool good = true;
    for (size_t i = 0; i < r->walked.files.size(); ++i) {
        // A key already there keeps its first file, so the message can name both paths. The loop
        // goes on after a clash, so that all of them are told in one run.
        auto [at, fresh] = given.emplace(change_walked_key(r, i), (long)i);
        if (!fresh) {
            complain(&r->out.progress, "%s and %s would be one entry, %s\n",
                     printable(r->walked.files[(size_t)at->second].path).c_str(),
                     printable(r->walked.files[i].path).c_str(),
                     shown_name(walked_path(r->walked, r->walked.files[i]), r->raw_names).c_str());
            good = false;
        }
    }
    if (!good) {
        complain(&r->out.progress, "add stopped: the paths given name one entry twice, nothing written\n");
        return false;
    }
    // Which walked files have already taken the place of an old entry, by their index in
    // walked.files.
    std::map<long, bool> placed;
    for (size_t i = 0; i < r->old.entries.size(); ++i) {
        auto same = given.find(r->old.entries[i].key);
        if (same == given.end()) {
            r->entries.push_back({CHANGE_KEPT, (long)i, -1});
        } else if (placed[same->second]) {
            // If two old entries share the key of one given file, the first becomes the
            // replacement and the second is only reported as deleted; pushing both would store the
            // file twice.
            r->deleted.push_back((long)i);  // a second entry of that file: one is left
        } else {
            placed[same->second] = true;
            r->entries.push_back({CHANGE_REPLACED, -1, same->second});
        }
    }
    // Looking up a file that replaced nothing makes a false entry in the map, so what is left here
    // is exactly the files with no old entry.
    for (size_t i = 0; i < r->walked.files.size(); ++i)
        if (!placed[(long)i]) r->entries.push_back({CHANGE_ADDED, -1, (long)i});
    return true;
}

const option_def *const add_option_tables[] = {add_options, pack_name_options, pack_coding_options, change_options,
                                               nullptr};

int command_add(int argc, char **argv) {
    parsed_options opts;
    std::string error;
    if (!parse_options(argc, argv, 0, add_option_tables, &opts, &error))
        return usage_error("add", error);
    // Help is answered before the arguments are counted, so it works without a NAME or a PATH.
    if (opts.has("help")) {
        fputs(add_help, stdout);
        change_packing_help();
        return 0;
    }
    if (opts.positional.size() < 2) return usage_error("add", "add takes NAME and a PATH or more");
    pack_settings settings;
    unsigned jobs;
    uint64_t big_file_size;
    if (!change_parse_packing(opts, &settings, &jobs, &big_file_size, &error) || !check_walk_paths(opts, "PATH", &error))
        return usage_error("add", error);
    change_run r;
    r.command = "add";
    // Makes change_finish sort the entries and the directory list, so the order plan_additions
    // pushes them in does not decide where they are stored.
    r.sorted = true;
    // The last argument allows a set that does not exist yet. On failure change_open has done its
    // own closing, so there is nothing to release here.
    if (int status = change_open(&r, opts, true)) return status;
    pack_walk_report report;
    pack_inputs inputs;
    // The first positional is the set's NAME; the rest are the paths to walk.
    inputs.paths.assign(opts.positional.begin() + 1, opts.positional.end());
    inputs.below_given = opts.has("directory");
    if (inputs.below_given) inputs.below = opts.given.at("directory");
    pack_walk_rules rules = pack_rules_from(opts, &r.out.output, "add");
    walk_result walked = walk_inputs(inputs, rules, &r.walked, &report);
    // The entries are planned only when the walk passed. From change_open on, a way out that does
    // not go through change_finish has to call change_close, which gives back the output.
    if (!pack_walk_told(&r.out.progress, walked, report, rules) || !plan_additions(&r)) {
        change_close(&r);
        return EXIT_DATA_ERROR;
    }
    // With false, the old set's empty directories all stay, whether or not the walk met them.
    change_keep_empty_directories(&r, false);
    // Zero means that no volume size was given. The default depends on the old set, so it can be
    // chosen only after change_open has read it.
    if (big_file_size == 0) big_file_size = old_set_volume_size(&r.old);
    // change_finish closes the run itself, whether it succeeds or fails, so no change_close
    // follows.
    return change_finish(&r, settings, big_file_size, jobs);
}
