// test -j N, extract -j N and list -j N: entries decoded by workers are
// reported and written in set order, so that what the command prints, the
// files and the status are the same for every N; list --names decodes
// nothing.
#include <cstdio>
#include <regex>

#include "bigfile_fixture.h"

namespace {

class TestJobs : public BigfileTest {};

// The messages of a run into `dir`, which name the paths written below it,
// as they would read for any other directory.
std::string below(const std::string &messages, const std::string &dir) {
    std::string out = messages;
    for (size_t at = out.find(dir); at != std::string::npos; at = out.find(dir, at)) out.replace(at, dir.size(), "DIR");
    return out;
}

// Larger than the compressed bytes the walk holds for the workers (4 MiB):
// such an entry is decoded by the walk itself.
constexpr size_t BEYOND_HELD = (4u << 20) + 300000;

// Good and bad entries of many sizes, some larger than the walk holds,
// across big files; *expected is what test reports of them.
set_description mixed_set(std::string *expected) {
    struct Kind {
        const char *what;
        size_t size;
        bool bad;
    } kinds[] = {
        {"tiny", 3, false},
        {"small", 700, false},
        {"small, truncated", 900, true},
        {"mid", 70000, false},
        {"mid, truncated", 60000, true},
        {"large", 1u << 20, false},
        {"beyond the bound", BEYOND_HELD, false},
        {"beyond the bound, truncated", BEYOND_HELD, true},
        {"bad dictionary byte", 0, true},
        {"no listed directory", 0, true},
    };
    set_description set;
    set.directories = {"D"};
    // Every kind several times over, in changing order, so that slow and
    // fast entries overtake one another and the queue fills.
    size_t position = 0;
    for (unsigned round = 0; round < 12; ++round)
        for (size_t i = 0; i < std::size(kinds); ++i) {
            const Kind &k = kinds[(i * 7 + round * 3) % std::size(kinds)];
            if (k.size > 1000000 && round % 6 != 0) continue;  // keep the set small enough
            ++position;
            std::string name = "F" + std::to_string(position);
            set_entry e{0, name, literal_stream(noise(k.size, (unsigned)position))};
            std::string why = "compressed data truncated or corrupt";
            if (k.bad && k.size) e.data.resize(e.data.size() - 2);
            if (std::string(k.what) == "bad dictionary byte") {
                e.data = std::string("\x00\x07\x01\xFF\x00", 5);
                why = "bad dictionary byte in the compressed data";
            }
            if (std::string(k.what) == "no listed directory") {
                e.directory_index = 9;
                why = "directory index names no listed directory";
            }
            set.entries.push_back(e);
            if (k.bad) *expected += "bad entry " + std::to_string(position) + ", " + name + ": " + why + "\n";
        }
    // The last runs past the set: its failure is the data's own.
    ++position;
    set.entries.push_back({0, "LAST", literal_stream("x"), 100000});
    // Big files that end inside entries and between them.
    size_t whole = set_stream(set).size();
    set.cuts = {whole / 5, whole / 3, whole / 3 + 1, whole / 2};
    *expected += "bad entry " + std::to_string(position) + ", LAST: data runs past the end of the last big file, L.004\n"
                 "stopped: data runs past the end of the last big file, L.004\n";
    return set;
}

TEST_F(TestJobs, GoodAndBadEntriesOfEverySizeAreReportedAlikeForEveryJobCount) {
    std::string expected;
    write_set(work, "L", mixed_set(&expected));

    std::vector<run_result> runs;
    for (const char *jobs : {"1", "2", "7"}) {
        SCOPED_TRACE(jobs);
        runs.push_back(bigfile({"test", "L", "-j", jobs}));
        const run_result &r = runs.back();
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "");
        // Without the big file each message names, found by the tool alone.
        std::string out = std::regex_replace(r.out, std::regex(" \\(data in L\\.00[0-4]\\)"), "");
        EXPECT_EQ(out.substr(0, out.rfind("L: ")), expected);
        EXPECT_EQ(r.out, runs.front().out);
        EXPECT_EQ(r.err, runs.front().err);
        EXPECT_EQ(r.status, runs.front().status);
    }
}

// The mixed set whole, without one of its big files (the set ends before
// it), and cut off inside the last.
enum class damage { none, missing_big_file, cut_off };

void write_damaged(const std::string &dir, damage d, const set_description &set) {
    write_set(dir, "L", set);
    if (d == damage::missing_big_file) std::remove((dir + "/L.002").c_str());
    if (d == damage::cut_off) {
        std::string last = read_file(dir + "/L.004");
        write_file(dir + "/L.004", last.substr(0, last.size() / 2));
    }
}

TEST_F(TestJobs, ListPrintsTheSameRowsTotalsAndStopsForEveryJobCount) {
    std::string expected;
    set_description set = mixed_set(&expected);
    for (damage d : {damage::none, damage::missing_big_file, damage::cut_off}) {
        SCOPED_TRACE((int)d);
        write_damaged(work, d, set);
        for (std::vector<std::string> mode : {std::vector<std::string>{}, {"--json"}, {"-q"}, {"F1*", "-x", "F13"}}) {
            SCOPED_TRACE(mode.empty() ? "text" : mode[0]);
            std::vector<run_result> runs;
            for (const char *jobs : {"1", "2", "7"}) {
                SCOPED_TRACE(jobs);
                std::vector<std::string> args = {"list", "L", "-j", jobs};
                args.insert(args.end(), mode.begin(), mode.end());
                runs.push_back(bigfile(args));
                const run_result &r = runs.back();
                EXPECT_EQ(r.status, 1);
                EXPECT_EQ(r.out, runs.front().out);
                EXPECT_EQ(r.err, runs.front().err);
            }
            const std::string &out = runs.front().out;
            // The bad entries are in it with their reasons, decoded or not
            // (without L.002 the set ends in the first entry's data).
            if (d == damage::missing_big_file) continue;
            EXPECT_NE(out.find("compressed data truncated or corrupt"), std::string::npos) << out;
            if (mode.empty()) {
                EXPECT_NE(out.find("bad dictionary byte in the compressed data"), std::string::npos) << out;
                EXPECT_NE(out.find("directory index names no listed directory"), std::string::npos) << out;
                EXPECT_NE(out.find("stopped: data runs past the end of the last big file"), std::string::npos) << out;
            }
        }
    }
}

// --names walks the fields alone: every path in stored order, as list's
// rows show them, and only what the walk finds makes the status 1: refused
// fields and data the set cannot deliver. Broken data is not judged.
TEST_F(TestJobs, ListNamesPrintsThePathsAndWhatTheWalkFindsWithoutDecoding) {
    std::string expected;
    set_description set = mixed_set(&expected);
    // The paths as the rows show them: the first column of list -q.
    write_set(work, "L", set);
    std::string names;
    std::string rows = bigfile({"list", "L", "-q", "-j", "1"}).out;
    for (size_t at = 0; at < rows.size();) {
        size_t end = rows.find('\n', at);
        std::string row = rows.substr(at, end - at);
        if (row.rfind("stopped: ", 0) != 0) names += row.substr(0, row.find(' ')) + "\n";
        at = end + 1;
    }
    struct Case {
        damage d;
        const char *stop;  // what stopped the walk, from "stopped: "
    } cases[] = {
        {damage::none, "data runs past the end of the last big file, L.004"},
        {damage::missing_big_file, "data runs past the end of the last big file, L.001"},
        {damage::cut_off, "data runs past the end of the last big file, L.004"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((int)c.d);
        write_damaged(work, c.d, set);
        run_result full = bigfile({"list", "L", "-q", "-j", "1"});
        for (const char *option : {"-1", "--names"}) {
            run_result r = bigfile({"list", "L", option, "-j", "3"});
            EXPECT_EQ(r.status, 1);
            // The paths the rows show where the set ends.
            size_t shown = 0;
            for (size_t at = full.out.find('\n'); at != std::string::npos; at = full.out.find('\n', at + 1)) ++shown;
            size_t lines = 0;
            for (char ch : r.out) lines += ch == '\n';
            EXPECT_EQ(lines + 1, shown) << r.out;  // list -q adds the stop
            EXPECT_EQ(names.substr(0, r.out.size()), r.out);
            // The refused entry; not one whose data is broken.
            EXPECT_NE(r.err.find(": directory index names no listed directory\n"), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("corrupt"), std::string::npos) << r.err;
            EXPECT_EQ(r.err.substr(r.err.rfind("stopped: ")), std::string("stopped: ") + c.stop + "\n");
        }
    }
    write_set(work, "G", {{"D"}, -1, {{1, "A", literal_stream("a")}, {0, "B", "not a stream at all"}}, {}});
    run_result r = bigfile({"list", "G", "-1"});
    EXPECT_EQ(r.out, "D\\A\nB\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(bigfile({"list", "G", "-1", "--json"}).status, 2);
}

TEST_F(TestJobs, ExtractWritesTheSameFilesAndMessagesForEveryJobCount) {
    std::string expected;
    write_set(work, "L", mixed_set(&expected));
    struct Case {
        const char *what;
        std::vector<std::string> options;
    } cases[] = {
        {"an existing file refused", {"-v"}},
        {"an existing file replaced", {"--overwrite"}},
        {"an existing file kept", {"--skip-existing", "-v"}},
        {"a selection", {"F1?", "-x", "F13"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<run_result> runs;
        std::vector<std::string> dirs;
        for (const char *jobs : {"1", "2", "7"}) {
            SCOPED_TRACE(jobs);
            dirs.push_back(fresh(std::string("x") + jobs));
            write_file(dirs.back() + "/F1", "there before");
            std::vector<std::string> args = {"extract", "L", "-C", dirs.back(), "-j", jobs};
            args.insert(args.end(), c.options.begin(), c.options.end());
            runs.push_back(bigfile(args));
            const run_result &r = runs.back();
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find(": compressed data truncated or corrupt\n"), std::string::npos) << r.err;
            EXPECT_EQ(below(r.out, dirs.back()), below(runs.front().out, dirs.front()));
            EXPECT_EQ(below(r.err, dirs.back()), below(runs.front().err, dirs.front()));
            expect_same_tree(dirs.front(), dirs.back());
        }
        for (const std::string &dir : dirs) remove_tree(dir);
    }
}

// Output beyond what the workers keep (8 MB) from data they hold: such an
// entry is decoded again at its turn.
TEST_F(TestJobs, ExtractOfAnEntryThatDecodesToMoreThanTheWorkersKeepIsWhole) {
    std::string tree = fresh("tree");
    make_tree(tree, {{"A.TXT", prose(100)}, {"HUGE.TXT", prose(12u << 20)}, {"D/B.BIN", noise(5000, 1)}});
    ASSERT_EQ(bigfile({"pack", "P", tree, "--level", "fast", "--quiet"}).status, 0);
    for (const char *jobs : {"1", "2", "7"}) {
        SCOPED_TRACE(jobs);
        std::string dir = fresh(std::string("p") + jobs);
        run_result r = bigfile({"extract", "P", "-C", dir, "-j", jobs});
        EXPECT_EQ(r.status, 0) << r.err;
        expect_same_tree(tree, dir);
        remove_tree(dir);
    }
}

// Where one entry's outcome hangs on another's: entries of one destination
// (in any case), a listed directory made for a selection where an earlier
// entry's file stands, and the data to standard output. Many small
// entries between them keep the workers busy, so that a later one could
// overtake.
TEST_F(TestJobs, EntriesThatDependOnEarlierOnesComeOutAsWithOneJob) {
    set_description set;
    set.directories = {"D", "D\\X"};
    auto add = [&](uint8_t dir, const std::string &name, const std::string &data) {
        set.entries.push_back({dir, name, literal_stream(data)});
    };
    add(1, "X", "a file where a directory goes");
    for (int round = 0; round < 3; ++round) {
        add(1, "same.txt", "first " + std::to_string(round) + prose(50000));
        for (int i = 0; i < 40; ++i) add(1, "P" + std::to_string(round * 40 + i), noise(3000 + i * 100, (unsigned)i));
        add(1, "SAME.TXT", "second " + std::to_string(round));
        add(1, "Same.Txt", std::string("bad"));
        set.entries.back().data.resize(3);  // damaged: fails at its turn
    }
    add(2, "IN_X", "in the directory");
    write_set(work, "S", set);
    struct Case {
        const char *what;
        std::vector<std::string> options;
        int status;
    } cases[] = {
        {"refused", {"-v"}, 1},
        {"replaced", {"--overwrite", "-v"}, 1},
        {"kept: the damaged entries are passed over", {"--skip-existing", "-v"}, 0},
        {"a selection", {"*", "-x", "P1*"}, 1},
        {"to standard output", {"--stdout"}, 1},
        {"to standard output, a selection", {"--stdout", "*SAME*"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<run_result> runs;
        std::vector<std::string> dirs;
        for (const char *jobs : {"1", "3", "8"}) {
            SCOPED_TRACE(jobs);
            bool to_stdout = c.options[0] == "--stdout";
            dirs.push_back(fresh(std::string("y") + jobs));
            std::vector<std::string> args = {"extract", "S", "-j", jobs};
            if (!to_stdout) args.insert(args.end(), {"-C", dirs.back()});
            args.insert(args.end(), c.options.begin(), c.options.end());
            runs.push_back(bigfile(args));
            const run_result &r = runs.back();
            EXPECT_EQ(r.status, c.status) << r.err;
            EXPECT_EQ(below(r.out, dirs.back()), below(runs.front().out, dirs.front()));
            EXPECT_EQ(below(r.err, dirs.back()), below(runs.front().err, dirs.front()));
            expect_same_tree(dirs.front(), dirs.back());
        }
        for (const std::string &dir : dirs) remove_tree(dir);
    }
}

// Entries whose paths differ but reach one file: by a "." level, by ASCII
// case, by the case of a code page letter (one file where the host folds
// it, as Windows does), and a listed directory where a file of its name in
// another case stands, which is refused. The earlier entries are far larger
// and more than a worker takes at once, and the later ones follow them:
// with several jobs a later one would finish first unless it waits.
TEST_F(TestJobs, EntriesThatReachOneFileComeOutAsWithOneJobInEveryMode) {
    struct Case {
        const char *what;
        std::vector<std::string> directories;  // the two listed for the pairs, or one
        std::string earlier, later;            // the entries' names, but their numbers
        bool aliases;                          // the pairs reach one file on this host
        std::vector<std::string> existing;     // files there before
        bool refused;                          // the directories cannot all be made
    } cases[] = {
        {"by a \".\" level", {"DATA", "DATA\\."}, "F", "F", true, {}, false},
        {"by a \".\" level and a drive", {"DATA", "C:\\DATA\\.\\"}, "F", "F", true, {}, false},
        {"by ASCII case", {"DATA", "data"}, "F", "f", true, {}, false},
        {"by the case of a code page letter", {"D\x8E" "R", "D\x84" "R"}, "F", "F", on_windows, {}, false},
        {"by the case of a code page letter in the name", {"D\x8E" "R"}, "\x8E", "\x84", on_windows, {}, false},
        {"a listed directory over a file", {"DATA", "A.TXT"}, "F", "F", false, {"a.txt"}, true},
    };
    // A selection makes each listed directory for its first entry.
    const std::vector<std::string> modes[] = {{}, {"--overwrite"}, {"--skip-existing"}, {"*"}};
    constexpr int pairs = 40;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        set_description set;
        set.directories = c.directories;
        uint8_t later_dir = (uint8_t)c.directories.size();
        for (int i = 0; i < pairs; ++i) {
            std::string n = std::to_string(i);
            set.entries.push_back({1, c.earlier + n, literal_stream("earlier " + n + noise(60000, (unsigned)i))});
        }
        for (int i = 0; i < pairs; ++i)
            set.entries.push_back({later_dir, c.later + std::to_string(i), literal_stream("later " + std::to_string(i))});
        set.entries.push_back({0, "TOP", literal_stream("top")});
        write_set(work, "S", set);
        for (const std::vector<std::string> &mode : modes) {
            std::string shown = mode.empty() ? "no option" : mode[0];
            SCOPED_TRACE(shown);
            std::vector<run_result> runs;
            std::vector<std::string> dirs;
            for (const char *jobs : {"1", "2", "7"}) {
                SCOPED_TRACE(jobs);
                dirs.push_back(fresh(std::string("a") + jobs));
                for (const std::string &f : c.existing) write_file(dirs.back() + "/" + f, "there before");
                std::vector<std::string> args = {"extract", "S", "-C", dirs.back(), "-j", jobs};
                args.insert(args.end(), mode.begin(), mode.end());
                runs.push_back(bigfile(args));
                const run_result &r = runs.back();
                EXPECT_EQ(below(r.out, dirs.back()), below(runs.front().out, dirs.front()));
                EXPECT_EQ(below(r.err, dirs.back()), below(runs.front().err, dirs.front()));
                EXPECT_EQ(r.status, runs.front().status);
                EXPECT_EQ(tree_snapshot(dirs.back()), tree_snapshot(dirs.front()));
            }
            // What one job does: where they reach one file, the later entry
            // finds the earlier one's file there and leaves it as it is,
            // passes over it or writes over it (and says so); no entry of the
            // listed directory where a file stands.
            const run_result &one = runs.front();
            bool kept = one.err.find("bigfile: 40 files exist; nothing replaced") != std::string::npos;
            size_t replaced = 0;
            for (size_t at = one.err.find(" replaces "); at != std::string::npos; at = one.err.find(" replaces ", at + 1))
                ++replaced;
            if (c.aliases) {
                EXPECT_EQ(one.status, shown == "no option" || shown == "*" ? 1 : 0) << one.err;
                EXPECT_EQ(kept, shown == "no option" || shown == "*") << one.err;
                EXPECT_EQ(replaced, shown == "--overwrite" ? (size_t)pairs : 0u) << one.err;
                EXPECT_EQ(one.out.find(", 40 skipped") != std::string::npos, shown == "--skip-existing") << one.out;
            } else if (!c.refused) {
                EXPECT_EQ(one.status, 0) << one.err;
                EXPECT_EQ(one.out.substr(0, 21), "81 entries extracted ") << one.out;
            }
            if (c.aliases && shown == "--overwrite") {
                for (const std::string &p : list_tree(dirs.front()))
                    if (p.back() != '/' && p != "TOP") {
                        EXPECT_EQ(read_file(dirs.front() + "/" + p).substr(0, 6), "later ") << p;
                    }
            }
            if (c.refused) {
                // Named as written: the file in the way, in its own case
                // (Windows, which folds case itself, keeps the stored one).
                const std::string in_way = dirs.front() + (on_windows ? "/A.TXT" : "/a.txt");
                std::string err = shown == "*" ? "" : "bigfile: cannot create directory " + in_way + ": File exists\n";
                for (int i = 0; shown == "*" && i < pairs; ++i)
                    err += "bigfile: " + in_way + "/F" + std::to_string(i) + ": cannot create directory " + in_way +
                           ": File exists\n";
                EXPECT_EQ(runs.front().status, 1);
                EXPECT_EQ(runs.front().err, err);
                EXPECT_EQ(runs.front().out, shown == "*" ? "41 entries extracted (2400393 bytes), 40 failed\n" : "");
                EXPECT_EQ(read_file(dirs.front() + "/a.txt"), "there before");
            }
            for (const std::string &dir : dirs) remove_tree(dir);
        }
    }
}

// 0 is one job per CPU, as the default (zstd's and xz's -T0).
// compare and update take their comparisons from workers too: where the
// set's entries reach one file (a "." level, another case), every job count
// tells the same and update writes the same set.
TEST_F(TestJobs, CompareAndUpdateOfEntriesThatReachOneFileAreTheSameForEveryJobCount) {
    const std::vector<std::string> aliases[] = {{"DATA", "DATA\\."}, {"DATA", "data"}};
    for (const std::vector<std::string> &directories : aliases) {
        SCOPED_TRACE(directories[1]);
        set_description set;
        set.directories = directories;
        for (int i = 0; i < 30; ++i) {
            std::string n = std::to_string(i);
            set.entries.push_back({1, "F" + n, literal_stream("earlier " + n + noise(20000, (unsigned)i))});
            set.entries.push_back({2, "F" + n, literal_stream("later " + n)});
        }
        set.entries.push_back({0, "TOP", literal_stream("top")});
        const std::string tree = fresh("tree");
        write_set(tree, "S", set);
        ASSERT_EQ(bigfile({"extract", "../tree/S", "-C", "../tree/out", "--overwrite"}).status, 0);
        write_file(tree + "/out/TOP", "changed");
        std::vector<run_result> compares, updates;
        std::vector<std::vector<std::string>> sets;
        for (const char *jobs : {"1", "7"}) {
            SCOPED_TRACE(jobs);
            compares.push_back(bigfile({"compare", "../tree/S", "../tree/out", "-j", jobs}));
            const std::string copy = fresh(std::string("u") + jobs);
            write_set(copy, "S", set);
            updates.push_back(bigfile({"update", "../" + std::string("u") + jobs + "/S", "../tree/out", "-j", jobs}));
            sets.push_back(read_big_files(copy, "S"));
            EXPECT_EQ(compares.back().out, compares.front().out);
            EXPECT_EQ(compares.back().err, compares.front().err);
            EXPECT_EQ(compares.back().status, compares.front().status);
            EXPECT_EQ(below(updates.back().out, std::string("u") + jobs), below(updates.front().out, "u1"));
            EXPECT_EQ(below(updates.back().err, std::string("u") + jobs), below(updates.front().err, "u1"));
            EXPECT_EQ(updates.back().status, updates.front().status);
            EXPECT_EQ(sets.back(), sets.front());
        }
        // The earlier entries differ from the files the later ones wrote.
        EXPECT_EQ(compares.front().status, 1) << compares.front().out << compares.front().err;
        EXPECT_NE(compares.front().out.find("differs"), std::string::npos) << compares.front().out;
        remove_tree(tree);
        remove_tree(root + "/u1");
        remove_tree(root + "/u7");
    }
}

TEST_F(TestJobs, AJobCountIsANumberUpTo9999AndZeroIsOnePerCpu) {
    write_set(work, "L", set_description{{}, -1, {{0, "A", literal_stream("a")}}, {}});
    for (const char *command : {"test", "extract"})
        for (const char *jobs : {"x", "-1", "10000", "00000", ""}) {
            SCOPED_TRACE(std::string(command) + " " + jobs);
            run_result r = bigfile({command, "L", "--jobs", jobs});
            EXPECT_EQ(r.status, 2) << r.err;
            EXPECT_NE(r.err.find("give a number of jobs from 1 to 9999"), std::string::npos) << r.err;
        }
    EXPECT_EQ(bigfile({"test", "L", "--jobs=3"}).out, "L: 1 entry, all good\n");
    for (const char *zero : {"0", "0000"}) {
        run_result r = bigfile({"test", "L", "-j", zero});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "L: 1 entry, all good\n");
    }
}

}  // namespace
