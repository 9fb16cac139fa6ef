// bigfile update NAME DIR: the entries whose file below DIR differs
// replaced, the files the set lacks added, and with --delete the entries
// whose file is gone dropped; the entries that stay are copied as their
// compressed bytes.
#include <cstdio>
#include <map>

#include "host/host.h"
#include "bigfile/change/change_set.h"
#include "bigfile/commands.h"
#include "bigfile/pack/walk_told.h"
#include "bigfile/read/decode_jobs.h"
#include "bigfile/read/entry_compare.h"
#include "bigfile/report.h"

static const char update_help[] =
    "usage: bigfile update NAME DIR [--delete] [options]\n"
    "\n"
    "Brings the set NAME.000, NAME.001, ... up to date with the tree below DIR,\n"
    "as pack would store it: an entry whose file differs from its decoded data\n"
    "is replaced, a file the set has no entry for is added, and every other\n"
    "entry is copied as its compressed bytes. Nothing is written when nothing\n"
    "differs. The entries are compared with their files on -j's threads, as\n"
    "compare compares them. The entries and the directory list are in pack's\n"
    "order. The new set takes the old one's place as pack's does when it\n"
    "replaces a set: the old one stays whole until the new one is. What pack\n"
    "refuses in a tree is refused here, each problem a line, before anything\n"
    "is written.\n"
    "\n"
    "  --delete              also drop the entries that name no file below DIR\n"
    "  --volume-size SIZE    largest big file (as pack takes it; default: the\n"
    "                        largest big file of the set, or 1.44M for a set of\n"
    "                        one big file smaller than that)\n";

static const option_def update_options[] = {{"volume-size", 0, true}, {"delete", 0, false}, {nullptr, 0, false}};

// Whether the old entry holds what the file holds now, read through
// `source`; false with *why when the file cannot be read as the walk saw
// it.
static bool same_as_file(entry_source *source, const old_entry &e, const pack_file &file, bool *same,
                         failure *why) {
    host_file *f = open_tree_file(file, why);
    if (!f) return false;
    entry_comparison c = entry_compare_at(source, e.at, f);
    if (c.match == ENTRY_FILE_FAILED) *why = failure{"read error in", file.path, c.file_error};
    bool still = c.match != ENTRY_FILE_FAILED && tree_file_held_still(f, file, why);
    host_close(f);  // read only: the result says nothing
    if (!still) return false;
    *same = c.match == ENTRY_SAME;  // an entry that does not decode is replaced too
    return true;
}

// An old entry compared with its file by the decode pool, as compare
// compares, and taken back in the old set's order, so that the plan and
// the failure told are the same for every -j.
struct update_check {
    long old, file;   // the old entry and the walked file it names
    size_t planned;   // its place in the new set's entries
    // Set by the worker.
    bool read, same;
    failure why;
};

struct update_plan {
    change_run *run = nullptr;
    decode_pool pool;
    std::vector<update_check> ring;
    bool failed = false;
    failure why;  // the first failure in the old set's order
};

static void run_check(void *ctx, size_t slot, entry_source *source) {
    update_plan *p = static_cast<update_plan *>(ctx);
    update_check &c = p->ring[slot];
    const change_run *r = p->run;
    c.same = false;
    c.why = failure{};
    c.read = same_as_file(source, r->old.entries[(size_t)c.old], r->walked.files[(size_t)c.file], &c.same, &c.why);
}

// Takes the checks at the front that are done (with `wait`, the first
// once it is), until one failed.
static void take_checked(update_plan *p, bool wait) {
    size_t slot;
    for (; !p->failed && decode_pool_front(&p->pool, &slot, wait); wait = false) {
        const update_check &c = p->ring[slot];
        if (!c.read) {
            p->failed = true;
            p->why = c.why;
        } else if (!c.same) {
            p->run->entries[c.planned] = {CHANGE_REPLACED, -1, c.file};
        }
        decode_pool_pop(&p->pool);
    }
}

static bool plan_update(change_run *r, bool drop_gone, unsigned jobs) {
    std::map<std::string, long> walked;  // key -> the file
    for (size_t i = 0; i < r->walked.files.size(); ++i) walked.emplace(change_walked_key(r, i), (long)i);
    std::map<long, bool> placed;
    update_plan p;
    p.run = r;
    // No more workers than there can be checks.
    if (jobs > r->old.entries.size()) jobs = r->old.entries.size() > 1 ? (unsigned)r->old.entries.size() : 1;
    decode_pool_start(&p.pool, jobs, &r->old.set.reader, run_check, &p);
    p.ring.resize(p.pool.capacity);
    for (size_t i = 0; i < r->old.entries.size() && !p.failed; ++i) {
        const old_entry &e = r->old.entries[i];
        auto file = walked.find(e.key);
        if (file == walked.end()) {
            if (drop_gone) r->deleted.push_back((long)i);
            else r->entries.push_back({CHANGE_KEPT, (long)i, -1});
            continue;
        }
        if (placed[file->second]) {
            r->deleted.push_back((long)i);  // a second entry of that file: one is left
            continue;
        }
        placed[file->second] = true;
        size_t slot;
        while (!decode_pool_room(&p.pool, &slot)) take_checked(&p, true);
        r->entries.push_back({CHANGE_KEPT, (long)i, -1});  // replaced if its check finds it changed
        p.ring[slot] = update_check{(long)i, file->second, r->entries.size() - 1, false, false, failure{}};
        decode_pool_add(&p.pool);
        take_checked(&p, false);
    }
    while (!p.failed && p.pool.taken < p.pool.added) take_checked(&p, true);
    decode_pool_stop(&p.pool);
    if (p.failed) {
        complain(&r->out.progress, "%s; nothing written\n", failure_words(p.why).c_str());
        return false;
    }
    for (size_t i = 0; i < r->walked.files.size(); ++i)
        if (!placed[(long)i]) r->entries.push_back({CHANGE_ADDED, -1, (long)i});
    return true;
}

const option_def *const update_option_tables[] = {update_options, pack_name_options, pack_coding_options,
                                                  change_options, nullptr};

int command_update(int argc, char **argv) {
    parsed_options opts;
    std::string error;
    if (!parse_options(argc, argv, 0, update_option_tables, &opts, &error))
        return usage_error("update", error);
    if (opts.has("help")) {
        fputs(update_help, stdout);
        change_packing_help();
        return 0;
    }
    if (opts.positional.size() != 2) return usage_error("update", "update takes NAME and DIR");
    pack_settings settings;
    unsigned jobs;
    uint64_t big_file_size;
    if (!change_parse_packing(opts, &settings, &jobs, &big_file_size, &error) ||
        !check_path_arguments({opts.positional[1]}, "DIR", &error))
        return usage_error("update", error);
    change_run r;
    r.command = "update";
    r.sorted = true;
    if (int status = change_open(&r, opts, false)) return status;
    pack_walk_report report;
    pack_walk_rules rules = pack_rules_from(opts, &r.out.output, "update");
    walk_result walked = walk_tree(opts.positional[1], rules, &r.walked, &report);
    bool drop_gone = opts.has("delete");
    if (!pack_walk_told(&r.out.progress, walked, report, rules) || !plan_update(&r, drop_gone, jobs)) {
        change_close(&r);
        return EXIT_DATA_ERROR;
    }
    change_keep_empty_directories(&r, drop_gone);
    bool changes = !r.deleted.empty();
    for (const change_entry &e : r.entries) changes |= e.kind != CHANGE_KEPT;
    if (!changes) {
        if (!r.quiet)
            say(&r.out.progress, "%s: nothing to update (%s as they were), nothing written\n",
                printable(r.name).c_str(), count_of(r.old.entries.size(), "entry", "entries").c_str());
        change_close(&r);
        return 0;
    }
    if (big_file_size == 0) big_file_size = old_set_volume_size(&r.old);
    return change_finish(&r, settings, big_file_size, jobs);
}
