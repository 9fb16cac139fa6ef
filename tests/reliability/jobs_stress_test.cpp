// The same output for every -j, on sets nobody wrote by hand: random valid
// sets from a generator and the seeds of the fuzz targets, each maybe
// mutated, through `bigfile test` and `bigfile extract` at -j 1 and at -j 7,
// whose standard output, standard error, status and extracted tree must be
// the same byte for byte. Each run is a fresh process of the real tool, so
// that its threads start in a process that nothing forked in the middle of
// its work. It runs for TORVASK_STRESS_SECONDS (default 10) from the seed
// TORVASK_STRESS_SEED (default: a new one, printed), as many sets as fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "dcl/implode.h"
#include "layout_input.h"
#include "tool_run.h"

namespace {

using generator = std::mt19937_64;

size_t below(generator &g, size_t n) { return n ? (size_t)(g() % n) : 0; }
bool chance(generator &g, unsigned percent) { return below(g, 100) < percent; }

template <typename T, size_t N>
const T &pick(generator &g, const T (&pool)[N]) {
    return pool[below(g, N)];
}

// Bytes of a kind: noise, text, a run, or blocks of each.
std::string some_bytes(generator &g, size_t n) {
    static const char words[] = "the set of big files holds a tree ";
    std::string s(n, '\0');
    const size_t mixed = below(g, 4) == 3;
    size_t kind = below(g, 3);
    for (size_t i = 0; i < n; ++i) {
        if (mixed && i % 256 == 0) kind = below(g, 3);
        s[i] = kind == 0 ? (char)g() : kind == 1 ? words[i % (sizeof words - 1)] : 'z';
    }
    return s;
}

// Names that collide without regard to case, repeat, climb, or lie at the
// edges of what a set stores: a second entry of one destination waits for
// the first at any -j, and that is where orders could differ.
const char *const file_names[] = {"A.TXT", "a.txt", "A.Txt", "B",   "README", "X.BIN", "DATA", "..",
                                  "",      "C:D",   "\\TOP", "SUB\\F", "LONGNAME.EXT", "\x8E.TXT", "\x84.txt"};
const char *const directory_names[] = {"DATA", "data", "SUB\\X", "A.TXT", "\\ROOT", "C:\\DRIVE", ".", "..\\UP",
                                       "D\\E\\F", "B"};

std::string compressed(generator &g, const std::string &data) {
    static const dcl_level levels[] = {DCL_LEVEL_FAST, DCL_LEVEL_FAST, DCL_LEVEL_DEFAULT};
    static const unsigned dicts[] = {1024, 2048, 4096};
    std::vector<uint8_t> out = dcl_implode_vector((const uint8_t *)data.data(), data.size(),
                                                  chance(g, 50) ? DCL_CODING_BINARY : DCL_CODING_ASCII, pick(g, dicts),
                                                  pick(g, levels));
    return std::string(out.begin(), out.end());
}

// A valid set: a few directories, entries in them of every size the
// workers split differently, cut into big files anywhere.
std::vector<std::string> random_set(generator &g) {
    set_description set;
    size_t directories = below(g, 5);
    for (size_t i = 0; i < directories; ++i) set.directories.push_back(pick(g, directory_names));
    size_t entries = below(g, 14);
    for (size_t i = 0; i < entries; ++i) {
        static const size_t sizes[] = {0, 1, 17, 300, 4096, 20000, 70000};
        size_t n = pick(g, sizes);
        n = n ? below(g, n) + 1 : 0;
        if (chance(g, 1)) n = 300000 + below(g, 100000);  // more than one job's reads
        set_entry e;
        e.directory_index = (uint8_t)below(g, directories + 1);
        e.file_name = pick(g, file_names);
        e.data = compressed(g, some_bytes(g, n));
        set.entries.push_back(std::move(e));
    }
    size_t size = set_stream(set).size();
    size_t cuts = below(g, 4);
    for (size_t i = 0; i < cuts; ++i) set.cuts.push_back(below(g, size + 1));
    std::sort(set.cuts.begin(), set.cuts.end());
    return set_parts(set);
}

// The fuzz targets' seeds, as their big files.
std::vector<std::vector<std::string>> fuzz_seeds() {
    std::vector<std::vector<std::string>> seeds;
    for (const char *corpus : {"inspect", "layout"}) {
        std::error_code ec;
        for (auto &f : std::filesystem::directory_iterator(std::string(TORVASK_FUZZ_CORPUS) + "/" + corpus, ec)) {
            std::string bytes = read_file(from_path(f.path()));
            seeds.push_back(split_layout_input((const uint8_t *)bytes.data(), bytes.size()).big_files);
        }
    }
    return seeds;
}

// A few hostile changes: bytes flipped or set to the edge values of a
// field, a cut, bytes put in or taken out, a big file lost or doubled.
void mutate(generator &g, std::vector<std::string> *set) {
    size_t changes = below(g, 4) + 1;
    for (size_t c = 0; c < changes && !set->empty(); ++c) {
        std::string &f = (*set)[below(g, set->size())];
        size_t at = below(g, f.size() + 1);
        switch (below(g, 7)) {
        case 0:
            if (!f.empty()) f[below(g, f.size())] ^= (char)(1u << below(g, 8));
            break;
        case 1:
            if (!f.empty()) f[below(g, f.size())] = chance(g, 50) ? '\xFF' : '\0';
            break;
        case 2: f.resize(at); break;
        case 3: f.insert(at, some_bytes(g, below(g, 40) + 1)); break;
        case 4: f.erase(at, below(g, 64)); break;
        case 5:
            if (set->size() > 1) set->erase(set->begin() + (long)below(g, set->size()));
            break;
        default: set->push_back(f); break;
        }
    }
}

struct outcome {
    run_result test, extract;
    std::map<std::string, std::string> tree;
};

struct extract_choice {
    std::vector<std::string> options;
    std::string existing;  // a file made in the extraction directory first, "" for none
};

outcome run_at(const std::string &dir, const std::vector<std::string> &set, const std::string &count,
               const extract_choice &choice, const char *jobs) {
    remove_tree(dir);
    make_directory(dir);
    make_directory(dir + "/work");
    make_directory(dir + "/dest");
    write_big_files(dir + "/work", "G", set);
    if (!choice.existing.empty()) write_file(dir + "/dest/" + choice.existing, "old");
    outcome o;
    const std::map<std::string, std::string> env = {{"TMP", dir}};
    o.test = run_binary(bigfile_binary(), dir + "/work", {"test", "G", count, "-j", jobs}, env);
    std::vector<std::string> args = {"extract", "G", count, "-C", "../dest", "-j", jobs};
    args.insert(args.end(), choice.options.begin(), choice.options.end());
    o.extract = run_binary(bigfile_binary(), dir + "/work", args, env);
    o.tree = tree_snapshot(dir + "/dest");
    return o;
}

extract_choice choose_extract(generator &g) {
    static const char *const options[] = {nullptr, "--overwrite", "--skip-existing", "--verbose", "*.TXT", "-x"};
    extract_choice c;
    if (const char *o = pick(g, options)) {
        c.options.push_back(o);
        if (std::string(o) == "-x") c.options.push_back("a*");
    }
    if (chance(g, 30)) c.existing = chance(g, 50) ? "a.txt" : "B";
    return c;
}

std::string described(const run_result &r) {
    return "status " + std::to_string(r.status) + "\n--- stdout\n" + r.out + "--- stderr\n" + r.err;
}

TEST(JobsStress, OneJobAndSevenAgreeOnRandomAndHostileSets) {
    const char *seconds_text = getenv("TORVASK_STRESS_SECONDS");
    const double seconds = seconds_text ? atof(seconds_text) : 10;
    const char *seed_text = getenv("TORVASK_STRESS_SEED");
    const uint64_t seed = seed_text ? strtoull(seed_text, nullptr, 0) : std::random_device{}();
    printf("seed %llu (TORVASK_STRESS_SEED), %.0f s (TORVASK_STRESS_SECONDS)\n", (unsigned long long)seed, seconds);
    generator g(seed);
    const std::vector<std::vector<std::string>> seeds = fuzz_seeds();
    ASSERT_FALSE(seeds.empty()) << "no fuzz seeds in " << TORVASK_FUZZ_CORPUS;

    std::string root = make_scratch_dir();
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long sets = 0, failing = 0;
    while (std::chrono::steady_clock::now() < end) {
        ++sets;
        std::vector<std::string> set = chance(g, 25) ? seeds[below(g, seeds.size())] : random_set(g);
        if (chance(g, 60)) mutate(g, &set);
        if (set.empty()) set.push_back("");
        int count = (int)set.size();
        if (chance(g, 5)) count += chance(g, 50) ? 1 : -1;
        const std::string count_text = std::to_string(count < 1 ? 1 : count);
        const extract_choice choice = choose_extract(g);

        outcome one = run_at(root + "/j1", set, count_text, choice, "1");
        outcome seven = run_at(root + "/j7", set, count_text, choice, "7");
        bool same = one.test.status == seven.test.status && one.test.out == seven.test.out &&
                    one.test.err == seven.test.err && one.extract.status == seven.extract.status &&
                    one.extract.out == seven.extract.out && one.extract.err == seven.extract.err &&
                    one.tree == seven.tree;
        // A crash, a hang or a sanitizer's report is no status of the tool's.
        for (const run_result *r : {&one.test, &seven.test, &one.extract, &seven.extract})
            same = same && (r->status == 0 || r->status == 1);
        if (same) continue;
        ++failing;
        // The set is kept where the scratch root is, to be run again by hand.
        std::string kept = root + "/failed-" + std::to_string(sets);
        make_directory(kept);
        write_big_files(kept, "G", set);
        std::string options;
        for (const std::string &o : choice.options) options += " " + o;
        ADD_FAILURE() << "set " << sets << " of seed " << seed << " (kept in " << kept << ", count " << count_text
                      << ", extract options:" << options << (choice.existing.empty() ? "" : ", existing " + choice.existing)
                      << ")\n== test -j 1: " << described(one.test) << "== test -j 7: " << described(seven.test)
                      << "== extract -j 1: " << described(one.extract) << "== extract -j 7: " << described(seven.extract)
                      << "== trees " << (one.tree == seven.tree ? "the same" : "differ") << "\n";
        if (failing == 3) break;
    }
    printf("%ld sets, each through test and extract at -j 1 and -j 7\n", sets);
    remove_tree(root + "/j1");
    remove_tree(root + "/j7");
    if (!failing) remove_tree(root);
}

}  // namespace
