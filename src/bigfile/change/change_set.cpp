/*
 * Carries a change to a set from opening the old one to putting the new one in its place, with all
 * state in one change_run. change_open finds the output, locks it unless it is a dry run, and
 * reads the old set; the command then fills in the entries, the deleted ones and the empty
 * directories. change_finish gives each entry its directory, name and order, builds the directory
 * list and a plan of files to compress and entries to copy, and checks it. It then either tells
 * the plan or writes the new set and swaps it in.
 */
#include "bigfile/change/change_set.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "host/host_paths.h"
#include "bigfile/commands.h"
#include "bigfile/pack/names.h"
#include "bigfile/report.h"
#include "bigfile/set_name.h"

const option_def change_options[] = {
    {"dry-run", 0, false}, {"wait", 0, false}, {"quiet", 'q', false}, {"help", 'h', false}, {nullptr, 0, false}};

const char change_help[] =
    "  --dry-run             tell what would change, and change nothing\n"
    "  --wait                wait for a pack or change of NAME in its directory to\n"
    "                        end, instead of stopping (one runs at a time)\n"
    "  -q, --quiet           errors and warnings alone: no progress, no lines of\n"
    "                        what changed, no summary\n";

const char change_raw_names_help[] =
    "  --raw-names           match and show the names with the bytes as stored\n";

// directory_index counts from 1, with 0 for the top level, so index 1 is directories[0].
std::string walked_path(const pack_tree &tree, const pack_file &file) {
    if (file.directory_index == 0) return file.name;
    return tree.directories[file.directory_index - 1u] + "\\" + file.name;
}

// The key is made with the old set's tree, so change_open must have run first; that is what lets
// it match the keys of the old entries.
std::string change_walked_key(const change_run *r, size_t file) {
    std::string stored = walked_path(r->walked, r->walked.files[file]);
    return inspect_host_key(&r->old.set.tree, stored.c_str(), r->raw_names);
}

// The checks stop at the first that fails, so error holds that one's message. The 0 passed as the
// default volume size comes back when none is given, and the caller has to replace it.
bool change_parse_packing(const parsed_options &opts, pack_settings *settings, unsigned *jobs,
                          uint64_t *big_file_size, std::string *error) {
    return parse_pack_settings(opts, settings, jobs, error) && check_pack_name_options(opts, false, error) &&
           parse_big_file_size(opts, 0, big_file_size, error);
}

void change_packing_help() {
    fputs(pack_name_help, stdout);
    fputs(pack_coding_help, stdout);
    fputs(change_help, stdout);
}

int change_open(change_run *r, const parsed_options &opts, bool may_be_absent) {
    r->dry_run = opts.has("dry-run");
    r->quiet = opts.has("quiet");
    r->raw_names = opts.has("raw-names");
    // The caller has to have checked that there is at least one positional argument.
    r->name = set_name_argument(opts.positional[0]);
    host_path_parts parts = host_split_path(r->name);
    r->dir = parts.directory;
    r->base = parts.last;
    std::string error;
    // A bad name is a usage error and is told before anything is located or locked.
    if (!check_base_name(r->base, &error)) return usage_error(r->command, error);
    progress_display *shown = &r->out.progress;
    progress_setup(shown, r->quiet);
    failure failed;
    // A dry run takes no lock, which would make files beside the set.
    bool ready = r->dry_run ? output_locate(&r->out.output, r->dir, r->base, &failed)
                            : output_prepare(&r->out.output, r->dir, r->base, true, opts.has("wait"), &failed);
    if (!ready) {
        complain(shown, "%s\n", failure_words(failed).c_str());
        return EXIT_DATA_ERROR;
    }
    r->old.set.kept_aside_told = !r->dry_run;
    // From here on the output may be held, so a failed read closes the run before returning;
    // callers just pass the status on.
    if (int status = old_set_read(&r->old, r->name, r->raw_names, r->quiet, may_be_absent, r->command)) {
        change_close(r);
        return status;
    }
    return 0;
}

void change_keep_all(change_run *r) {
    for (size_t i = 0; i < r->old.entries.size(); ++i) r->entries.push_back({CHANGE_KEPT, (long)i, -1});
    change_keep_empty_directories(r, false);
}

// Adds to the run the directories that no entry would bring into the list. With walked_only, an
// empty directory of the old set stays only if the walk found one spelled the same; without it,
// all of them stay.
void change_keep_empty_directories(change_run *r, bool walked_only) {
    const std::vector<std::string> &walked = r->walked.directories;
    for (size_t i = 0; i < r->old.listed.size(); ++i) {
        const std::string &d = r->old.listed[i];
        bool still = !walked_only || std::find(walked.begin(), walked.end(), d) != walked.end();
        if (!r->old.holds_entries[i] && still) r->empty_directories.push_back(d);
    }
    // Only files directly in a directory count. For a tree with just docs\a\x.txt, "docs" holds
    // none and is pushed as empty; one that is pushed but gets listed anyway is dropped as a
    // double by directory_list.
    std::vector<bool> holds(walked.size(), false);
    for (const pack_file &f : r->walked.files)
        if (f.directory_index) holds[f.directory_index - 1u] = true;
    for (size_t i = 0; i < holds.size(); ++i)
        if (!holds[i]) r->empty_directories.push_back(walked[i]);
}

void change_close(change_run *r) {
    old_set_close(&r->old);
    // A dry run only located the output and has no lock to give back.
    if (!r->dry_run) output_release(&r->out.output);
}

// The levels of a stored path as written to the host: the order pack
// walks a tree in.
static std::vector<std::string> levels(const std::string &stored, bool raw_names) {
    // Paths are compared as lists of levels because a plain string compare would put "a-b\y"
    // before "a\x", '-' being less than '\'. As levels, "a" comes before "a-b", so a directory's
    // contents stay together.
    std::vector<std::string> out;
    std::string written = inspect_host_name(stored.c_str(), raw_names);
    size_t start = 0;
    for (;;) {
        size_t cut = written.find('\\', start);
        out.push_back(written.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
        if (cut == std::string::npos) return out;
        start = cut + 1;
    }
}

// An entry of the new set with what it is stored as.
struct placed_entry {
    // The order field is filled only when the run is sorted: the levels of the directory, then the
    // name.
    change_entry entry;
    std::string directory, name;
    std::vector<std::string> order;
};

// One spelling for each directory, level by level: the one the old set
// lists it in, else the first that comes, so that a file added to "docs"
// goes into the set's DOCS rather than into a second name of it.
struct spellings {
    const change_run *run;
    std::map<std::string, std::string> by_key;  // inspect_host_key -> stored spelling
};

// Each level is looked up below the spelling already chosen for its parent. With DOCS in the old
// list, "docs\new" first finds DOCS, then enters "DOCS\new" as a new spelling and returns that.
static std::string spelled(spellings *s, const std::string &stored) {
    std::string done;
    size_t start = 0;
    for (;;) {
        size_t cut = stored.find('\\', start);
        std::string level = stored.substr(start, cut == std::string::npos ? std::string::npos : cut - start);
        std::string path = done.empty() ? level : done + "\\" + level;
        // emplace leaves a key that is there alone, so the first spelling met wins and found
        // points to it either way.
        auto found = s->by_key.emplace(inspect_host_key(&s->run->old.set.tree, path.c_str(), s->run->raw_names), path);
        done = found.first->second;
        if (cut == std::string::npos) return done;
        start = cut + 1;
    }
}

// A kept entry takes its directory and name from the old set, the others from the walk; after that
// they are treated alike. The index in e that does not belong to its kind is -1 and must not be
// used.
static placed_entry place(const change_run *r, spellings *names, const change_entry &e) {
    placed_entry p{e, "", "", {}};
    if (e.kind == CHANGE_KEPT) {
        const old_entry &o = r->old.entries[(size_t)e.old];
        p.directory = o.directory;
        p.name = o.name;
    } else {
        const pack_file &f = r->walked.files[(size_t)e.file];
        p.directory = f.directory_index ? r->walked.directories[f.directory_index - 1u] : "";
        p.name = f.name;
    }
    if (!p.directory.empty()) p.directory = spelled(names, p.directory);
    if (r->sorted) {
        if (!p.directory.empty()) p.order = levels(p.directory, r->raw_names);
        // The name is added as one last level, so a file at the top sorts among the names of the
        // top directories.
        p.order.push_back(inspect_host_name(p.name.c_str(), r->raw_names));
    }
    return p;
}

// The new set's directory list: every directory of an entry and every
// empty one, once; sorted as pack lists a tree's, or in the old set's
// order with new ones after.
static std::vector<std::string> directory_list(const change_run *r, spellings *names,
                                               const std::vector<placed_entry> &placed) {
    // The same directory may be wanted many times; the add helper below lets each into the list
    // once. This works by exact spelling because both sources have gone through spelled.
    std::vector<std::string> wanted;
    for (const placed_entry &p : placed)
        if (!p.directory.empty()) wanted.push_back(p.directory);
    for (const std::string &d : r->empty_directories) wanted.push_back(spelled(names, d));
    std::vector<std::string> list;
    auto add = [&list](const std::string &d) {
        if (std::find(list.begin(), list.end(), d) == list.end()) list.push_back(d);
    };
    if (r->sorted) {
        for (const std::string &d : wanted) add(d);
        // The same comparison by levels as for the entries, so the list and the entries agree in
        // order.
        std::stable_sort(list.begin(), list.end(), [r](const std::string &a, const std::string &b) {
            return levels(a, r->raw_names) < levels(b, r->raw_names);
        });
        return list;
    }
    // Walking the old list first keeps its order and drops what is no longer wanted: old A, B, C
    // with C, A, D wanted gives A, C, D.
    for (const std::string &d : r->old.listed)
        if (std::find(wanted.begin(), wanted.end(), d) != wanted.end()) add(d);
    for (const std::string &d : wanted) add(d);
    return list;
}

// The keys of every level of the directories given.
static std::set<std::string> level_keys(const change_run *r, const std::vector<std::string> &directories) {
    std::set<std::string> keys;
    // The first round has cut at 0 and takes the whole path, the later ones each shorter prefix:
    // "docs\a\b" gives itself, "docs" and "docs\a".
    for (const std::string &d : directories)
        for (size_t cut = 0; cut != std::string::npos; cut = d.find('\\', cut + 1))
            keys.insert(inspect_host_key(&r->old.set.tree, (cut ? d.substr(0, cut) : d).c_str(), r->raw_names));
    return keys;
}

// A path the change would make the set hold both as a file and as a
// directory (any level of one, in any case), which no tree can: extract
// and torvask could write only one of them. A kept entry at a directory
// the old set lists already is the old set's own, left as it was. Empty
// when there is none.
static std::string file_and_directory(const change_run *r, const std::vector<std::string> &directories,
                                      const std::vector<placed_entry> &placed) {
    // Both sets hold the parents too, so a file named "docs" clashes even when only "docs\a" is
    // listed.
    const std::set<std::string> listed = level_keys(r, directories), old = level_keys(r, r->old.listed);
    for (const placed_entry &p : placed) {
        std::string path = p.directory.empty() ? p.name : p.directory + "\\" + p.name;
        std::string key = inspect_host_key(&r->old.set.tree, path.c_str(), r->raw_names);
        if (listed.count(key) && !(p.entry.kind == CHANGE_KEPT && old.count(key))) return path;
    }
    return "";
}

// Counts the big files a plan of kept entries alone makes, without writing.
static bool count_start(void *ctx, int) { return ++*static_cast<int *>(ctx), true; }
// The bytes are dropped, as only the number of big files started matters.
static bool count_bytes(void *, const unsigned char *, size_t) { return true; }

// Runs the real layout writer over the entries with zeros for data, so the cuts fall where the
// writer itself makes them. Returns -1 when the writer refuses the directories, an entry or its
// data. It needs every length beforehand, which only kept entries have, their compressed bytes
// being copied as they are.
static int big_files_of_kept(const pack_tree &tree, const std::vector<pack_kept> &kept, uint64_t big_file_size) {
    int count = 0;
    layout_writer w;
    layout_writer_start(&w, big_file_size, count_start, count_bytes, &count);
    std::vector<const char *> names;
    for (const std::string &d : tree.directories) names.push_back(d.c_str());
    if (layout_write_directories(&w, names.data(), (int)names.size()) != LAYOUT_WRITE_OK) return -1;
    static const unsigned char zeros[4096] = {};
    for (const pack_kept &k : kept) {
        if (layout_write_entry(&w, k.directory_index, k.name.c_str(), k.length) != LAYOUT_WRITE_OK) return -1;
        // Feeds the length in pieces of at most 4096: 10000 bytes go as 4096, 4096 and 1808, and
        // an empty entry writes no data.
        for (int64_t left = k.length; left > 0;) {
            size_t n = left < (int64_t)sizeof zeros ? (size_t)left : sizeof zeros;
            if (layout_write_data(&w, zeros, n) != LAYOUT_WRITE_OK) return -1;
            left -= (int64_t)n;
        }
    }
    return count;
}

// Indexed by an entry's kind, so the words here and in dry_words must stand in the order of the
// CHANGE_ values.
static const char *const done_words[] = {"kept", "added", "replaced"};
static const char *const dry_words[] = {"keep", "add", "replace"};

// A line for each entry added, replaced or deleted, in the new set's
// order, the deleted ones after.
static void tell_changes(change_run *r, const std::vector<placed_entry> &placed) {
    if (r->quiet) return;
    progress_display *shown = &r->out.progress;
    const char *const *words = r->dry_run ? dry_words : done_words;
    const char *would = r->dry_run ? "would " : "";
    for (const placed_entry &p : placed) {
        if (p.entry.kind == CHANGE_KEPT) continue;
        std::string path = p.directory.empty() ? p.name : p.directory + "\\" + p.name;
        say(shown, "%s%s %s\n", would, words[p.entry.kind], shown_name(path, r->raw_names).c_str());
    }
    // Deleted entries are not among the placed ones, so their names come from the old set's
    // entries. In a real run this happens after old_set_close, which therefore must leave those
    // entries in place.
    for (long d : r->deleted)
        say(shown, "%s%s %s\n", would, r->dry_run ? "delete" : "deleted",
            shown_name(r->old.entries[(size_t)d].destination, r->raw_names).c_str());
}

// "1 entry added, 2 replaced, 5 kept": each kind there is, the first
// with its noun; "to add", ... in a dry run.
static std::string tally(const change_run *r, const std::vector<placed_entry> &placed) {
    unsigned long long n[3] = {0, 0, 0};
    for (const placed_entry &p : placed) ++n[p.entry.kind];
    // The order told is not the order of the kinds, and the deleted ones are counted from their
    // own list. This array, done and planned must keep the same order.
    const unsigned long long counts[] = {n[CHANGE_ADDED], n[CHANGE_REPLACED], r->deleted.size(), n[CHANGE_KEPT]};
    static const char *const done[] = {"added", "replaced", "deleted", "kept"};
    static const char *const planned[] = {"to add", "to replace", "to delete", "to keep"};
    std::string out;
    for (int i = 0; i < 4; ++i) {
        if (counts[i] == 0) continue;
        std::string words = std::string(r->dry_run ? planned[i] : done[i]);
        // Only the first part has the noun: 2 replaced and 5 kept, with nothing added, reads "2
        // entries replaced, 5 kept".
        out += out.empty() ? count_of(counts[i], "entry ", "entries ") + words : ", " + std::to_string(counts[i]) + " " + words;
    }
    return out.empty() ? "no entries" : out;
}

// "(were 4)" after the new count of big files.
static std::string were(const change_run *r) {
    // A set that was absent, or one that counts no big files, gets no such words.
    int old = r->old.absent ? 0 : set_count(&r->old.set.reader);
    return old ? " (were " + std::to_string(old) + ")" : "";
}

// Takes over the run and closes it on every way out, so callers must not use it or close it
// afterwards. The refusals come before the dry run's report, so a dry run fails on them just as a
// real one does.
int change_finish(change_run *r, const pack_settings &settings, uint64_t big_file_size, unsigned jobs) {
    std::vector<placed_entry> placed;
    spellings names{r, {}};
    // The old list goes in before any entry is placed, because the first spelling wins; otherwise
    // a walked "docs" could set the spelling for the set's DOCS.
    for (const std::string &d : r->old.listed) spelled(&names, d);
    for (const change_entry &e : r->entries) placed.push_back(place(r, &names, e));
    // A stable sort, so entries whose levels are equal stay in the order the command gave them.
    if (r->sorted)
        std::stable_sort(placed.begin(), placed.end(),
                         [](const placed_entry &a, const placed_entry &b) { return a.order < b.order; });

    // The tree to write: the list, the files to compress in the set's
    // order, and the kept entries among them.
    pack_tree tree;
    tree.directories = directory_list(r, &names, placed);
    std::map<std::string, uint8_t> index;
    // Stored from 1, since 0 means the top level. The cast to one byte can wrap only in a list far
    // longer than the 64 allowed, and such a list is refused below before anything is written.
    for (size_t i = 0; i < tree.directories.size(); ++i) index[tree.directories[i]] = (uint8_t)(i + 1);
    pack_plan plan;
    plan.tree = &tree;
    // Kept entries are read back from the old set while the new one is written, so the old set has
    // to stay open until pack_write_set returns.
    plan.copy = old_set_copy;
    plan.copy_ctx = &r->old;
    for (const placed_entry &p : placed) {
        // The lookup always finds the directory, because directory_list takes in that of every
        // placed entry.
        uint8_t at = p.directory.empty() ? 0 : index[p.directory];
        if (p.entry.kind == CHANGE_KEPT) {
            const old_entry &o = r->old.entries[(size_t)p.entry.old];
            // The first field is the number of files to compress that come before this entry. For
            // kept A, added B, kept C, A gets 0 and C gets 1, which is how the two lists are
            // merged again.
            plan.kept.push_back({tree.files.size(), at, o.name, o.length, (size_t)p.entry.old});
            continue;
        }
        // A copy, because the walk's directory index points into the walk's own list and has to
        // become one into the new list. Only these files add to total_size; kept entries do not.
        pack_file f = r->walked.files[(size_t)p.entry.file];
        f.directory_index = at;
        tree.total_size += f.size;
        tree.files.push_back(f);
    }
    progress_display *shown = &r->out.progress;
    std::string both = file_and_directory(r, tree.directories, placed);
    if (!both.empty()) {
        complain(shown, "%s would be both a file and a directory in the set; nothing written\n",
                 shown_name(both, r->raw_names).c_str());
        change_close(r);
        return EXIT_DATA_ERROR;
    }
    if (tree.directories.size() > LAYOUT_MAX_DIRECTORIES) {
        complain(shown, "more than 64 directories to list (a set lists at most 64); nothing written\n");
        change_close(r);
        return EXIT_DATA_ERROR;
    }
    std::string name = printable(r->name);
    if (r->dry_run) {
        tell_changes(r, placed);
        // The number of big files can be foretold only when nothing is to be compressed, as the
        // compressed length of a new file is not known yet. Otherwise the tally is told alone.
        if (!r->quiet && tree.files.empty()) {
            int count = big_files_of_kept(tree, plan.kept, big_file_size);
            std::string cut = count < 0 ? "that cannot be written at this volume size"
                                        : "in " + count_of((unsigned)count, "big file", "big files") + " of at most " +
                                              std::to_string(big_file_size) + " bytes" + were(r);
            say(shown, "%s: %s, %s; nothing written (--dry-run)\n", name.c_str(), tally(r, placed).c_str(),
                cut.c_str());
        } else if (!r->quiet) {
            say(shown, "%s: %s; nothing written (--dry-run)\n", name.c_str(), tally(r, placed).c_str());
        }
        change_close(r);
        return 0;
    }
    r->out.spill.dir = output_shown_dir(&r->out.output);
    // On failure the old set has not been swapped out, so closing the run is all that is left to
    // do.
    if (!pack_write_set(&r->out, plan, settings, big_file_size, jobs)) {
        change_close(r);
        return EXIT_DATA_ERROR;
    }
    // The old big files are read no more: their names go to the new ones.
    old_set_close(&r->old);
    int count = 0;
    swap_result placed_set = pack_place_set(&r->out, &count);
    // Released only after the swap, so another pack or change of the same name cannot come between
    // the writing and the placing.
    output_release(&r->out.output);
    if (placed_set == SWAP_FAILED) return EXIT_DATA_ERROR;
    // The changes are told only once the new set is in place, so a failed swap reports none of
    // them as done.
    tell_changes(r, placed);
    if (!r->quiet)
        say(shown, "%s: %s; %s%s: torvask %s %d\n", name.c_str(), tally(r, placed).c_str(),
            count_of((unsigned)count, "big file", "big files").c_str(), were(r).c_str(), r->base.c_str(), count);
    // A swap that neither failed nor was fully done still gets its lines and summary, but the exit
    // status is an error.
    return placed_set == SWAP_DONE ? 0 : EXIT_DATA_ERROR;
}
