// extract: the tree torvask would write, with the set left as it was and
// nothing staged, existing files refused or handled as asked, and a failed
// entry leaving no file.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <sstream>

#include "bigfile_fixture.h"
#ifndef _WIN32
#include "host/posix/features.h"
#endif
#include "trace.h"
#include "trace_hold.h"

namespace {

class Extract : public BigfileTest {
protected:
    // What torvask makes of a copy of the set in a fresh directory.
    std::string torvask_on_copy(const std::string &name, const std::vector<std::string> &parts) {
        // torvask gets a directory of its own because the caller compares all of it with a tree
        // that holds no big files: the copy must be used up by the time torvask ends.
        std::string dir = fresh("by-torvask");
        write_big_files(dir, name, parts);
        run_result r = run_binary(torvask_binary(), dir, {name, std::to_string(parts.size())}, {{"TMP", tmp}});
        EXPECT_EQ(r.status, 0) << r.out;
        return dir;
    }

    // A run of bigfile in work held still at a write into a temporary below
    // SUB/: the first write after the `opens`-th such temporary was opened,
    // counted once `after` (when named) has its name. False when the trace's
    // FIFO cannot be made, and then nothing runs.
    struct held_run {
        trace_hold trace;
        launched run;
        bool reached = false;  // the trace showed that write
        bool held = false;     // and the run sleeps on its next line
    };
    bool launch_held(held_run *h, const std::vector<std::string> &args, int opens, const std::string &after,
                     std::chrono::steady_clock::time_point deadline) {
        if (!open_trace_hold(&h->trace, root + "/trace")) return false;
        h->run = launch_binary(bigfile_binary(), work, args, {{"TORVASK_TRACE_CALLS", h->trace.fifo}, {"TMP", tmp}});
        bool counting = after.empty();
        int opened = 0;
        h->reached = read_trace_until(&h->trace, [&](const traced_call &call) {
            if (call.service == "rename" && call.name == after) counting = true;
            if (counting && call.service == "open" && call.name.find("/SUB/.bigfile-") != std::string::npos) ++opened;
            return opened >= opens && call.service == "write";
        }, deadline);
        hold_trace(&h->trace);
        h->held = h->reached && wait_until_asleep(h->run.pid, deadline);
        return true;
    }
    // Reads the held run's trace to its end and collects it.
    run_result finish_held(held_run *h, std::chrono::steady_clock::time_point deadline) {
        read_trace_to_end(&h->trace, deadline);
        run_result r = collect_run(&h->run, std::chrono::seconds(60));
        unlink(h->trace.fifo.c_str());
        return r;
    }
};

TEST_F(Extract, TheTreeEqualsWhatTorvaskWritesAndTheSetIsUntouched) {
    std::string big = noise(5000, 8);
    set_description set;
    // Entries refer to these by position from 1, and 0 means no directory. The list has a leading
    // backslash, a drive, one parent spelled in two cases, and a directory that no entry uses.
    set.directories = {"\\ROOTED", "C:\\DRIVE\\", "Game\\Data", "GAME\\DATA\\MAPS", "EMPTY"};
    set.entries = {{1, "R.TXT", literal_stream("rooted")},
                   {2, "D.TXT", literal_stream("drive")},
                   {3, "BIG.BIN", literal_stream(big)},  // over an empty big file and two more
                   {4, "M", literal_stream("") + '\0'},  // an empty file, padded
                   {0, "TOP", literal_stream(prose(100))}};
    std::string s = set_stream(set);
    // The 8 covers the seven characters of the name and the byte that ends it, the 4 what still
    // lies between the name and the data.
    size_t big_data = s.find("BIG.BIN") + 8 + 4;
    // Four cuts make five big files. The first ends 10 bytes into the data, the second is empty
    // because its two cuts are equal, the next two hold 1990 and 2000 bytes, and the last has the
    // rest.
    set.cuts = {big_data + 10, big_data + 10, big_data + 2000, big_data + 4000};
    int count = write_set(work, "X", set);
    std::vector<std::string> parts = read_big_files(work, "X");
    ASSERT_EQ((int)parts.size(), count);

    std::string dest = fresh("dest");
    run_result r = bigfile({"extract", "X", "-C", "../dest"});
    EXPECT_EQ(r.status, 0) << r.err;
    // 6 + 5 + 5000 + 100 = 5111 bytes. The empty file M adds nothing to the sum but counts as one
    // of the 5 entries.
    EXPECT_EQ(r.out, "5 entries extracted (" + std::to_string(6 + 5 + big.size() + 100) + " bytes)\n");
    EXPECT_EQ(r.err, "");
    // The copy is made from the parts read before the run, so the reference does not depend on
    // what extract did to the set.
    expect_same_tree(torvask_on_copy("X", parts), dest);
    EXPECT_EQ(read_file(dest + "/Game/Data/BIG.BIN"), big);
    EXPECT_EQ(read_big_files(work, "X"), parts);
    // The same number of files as before means that nothing was staged beside the set; the next
    // check says the same of the temporary directory.
    EXPECT_EQ(list_tree(work).size(), parts.size());
    EXPECT_EQ(list_tree(tmp), std::vector<std::string>{});
}

TEST_F(Extract, APackedTreeComesBackWithTheCountOrWithout) {
    std::string tree = fresh("tree");
    make_tree(tree, {{"README", prose(5000)}, {"SUB/A.BIN", noise(4000, 1)}, {"SUB/EMPTY", ""}}, {"VOID"});
    // The 4000 bytes of noise do not compress, so volumes of 1500 bytes give a set of several big
    // files.
    ASSERT_EQ(bigfile({"pack", "P", "../tree", "--volume-size", "1500"}).status, 0);
    std::vector<std::string> parts = read_big_files(work, "P");
    // The first row lets the tool find the number of big files and gives -C its value as a
    // separate argument; the second states the number and joins the value to the option.
    for (auto &args : std::vector<std::vector<std::string>>{{"extract", "P", "-C", "../d1"},
                                                            {"extract", "P", std::to_string(parts.size()), "-C../d2"}}) {
        std::string dest = fresh(args.back() == "-C../d2" ? "d2" : "d1");
        run_result r = bigfile(args);
        EXPECT_EQ(r.status, 0) << r.err;
        expect_same_tree(tree, dest);
    }
    // Into the current directory by default.
    std::string here = fresh("here");
    // This time the tree lands among the set's own big files, so the two directories cannot be
    // compared as wholes. The files of the tree are looked up one by one instead, and its
    // directories are passed over.
    write_big_files(here, "P", parts);
    ASSERT_EQ(run_binary(bigfile_binary(), here, {"extract", "P"}, {{"TMP", tmp}}).status, 0);
    for (auto &p : list_tree(tree))
        if (p.back() != '/') {
            EXPECT_EQ(read_file(here + "/" + p), read_file(tree + "/" + p));
        }
}

// Where no one can be asked (standard input is no terminal here), a file
// that is there is kept and counted: one line for them all, each named only
// with --verbose, by the path it has; the same for every -j.
TEST_F(Extract, AnExistingFileIsKeptAndCountedUnlessAnOptionSaysOtherwise) {
    set_description set;
    set.directories = {"DATA"};
    set.entries = {{1, "README.TXT", literal_stream("new text")}, {1, "OTHER", literal_stream("other")},
                   {0, "TOP", literal_stream("new top")}};
    write_set(work, "E", set);
    const std::string kept = "bigfile: 2 files exist; nothing replaced (--overwrite or --skip-existing)\n";
    // The paths written: in the case of what is there, or on Windows, whose
    // file system matches names itself, as stored.
    const std::string readme = on_windows ? "../dest/DATA/README.TXT" : "../dest/data/readme.txt";
    const std::string other = on_windows ? "../dest/DATA/OTHER" : "../dest/data/OTHER";
    struct Case {
        std::vector<std::string> options;
        int status;
        std::string readme, top;  // what the existing files hold afterwards
        std::string out, err;
    } cases[] = {
        {{}, 1, "old", "old top", "1 entry extracted (5 bytes), 2 not replaced\n", kept},
        {{"--verbose"}, 1, "old", "old top",
         "not replaced " + readme + " (exists)\n" + other + "\nnot replaced ../dest/TOP (exists)\n"
         "1 entry extracted (5 bytes), 2 not replaced\n",
         kept},
        {{"--skip-existing", "-v"}, 0, "old", "old top",
         "skipped " + readme + " (exists)\n" + other + "\nskipped ../dest/TOP (exists)\n"
         "1 entry extracted (5 bytes), 2 skipped\n",
         ""},
        {{"--overwrite"}, 0, "new text", "new top", "3 entries extracted (20 bytes)\n", ""},
        {{"--quiet"}, 1, "old", "old top", "", kept},
    };
    for (auto &c : cases)
        for (const char *jobs : {"1", "4"}) {
            SCOPED_TRACE((c.options.empty() ? "no option" : c.options[0]) + ", -j " + jobs);
            std::string dest = fresh("dest");
            // Matched without regard to case, as torvask matches names.
            make_tree(dest, {{"data/readme.txt", "old"}, {"TOP", "old top"}});
            std::vector<std::string> args = {"extract", "E", "-C", "../dest", "-j", jobs};
            args.insert(args.end(), c.options.begin(), c.options.end());
            run_result r = bigfile(args);
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.out, c.out);
            EXPECT_EQ(r.err, c.err);
            EXPECT_EQ(list_tree(dest), (std::vector<std::string>{"TOP", "data/", "data/OTHER", "data/readme.txt"}));
            EXPECT_EQ(read_file(dest + "/data/readme.txt"), c.readme);
            EXPECT_EQ(read_file(dest + "/TOP"), c.top);
            remove_tree(dest);
        }
    run_result both = bigfile({"extract", "E", "--overwrite", "--skip-existing"});
    EXPECT_EQ(both.status, 2);
}

TEST_F(Extract, NamesInTheExtractionRootMatchInAnyCase) {
    // Listed as ".", the destination is looked up through the same path
    // as the set's big files were: what was found in the set's directory
    // must not stand for the root.
    set_description set;
    set.directories = {"."};
    set.entries = {{1, "TOP.TXT", literal_stream("new")}};
    write_set(work, "T", set);
    std::string dest = fresh("dest");
    write_file(dest + "/top.txt", "old");
    run_result r = bigfile({"extract", "T", "-C", "../dest"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "bigfile: 1 file exists; nothing replaced (--overwrite or --skip-existing)\n");
    ASSERT_EQ(bigfile({"extract", "T", "-C", "../dest", "--overwrite"}).status, 0);
    EXPECT_EQ(list_tree(dest), std::vector<std::string>{"top.txt"});
    EXPECT_EQ(read_file(dest + "/top.txt"), "new");
}

TEST_F(Extract, AFailedEntryLeavesNoFileAndTheOthersAreWritten) {
    set_description set;
    set.entries = {{0, "BAD", literal_stream("partial output").substr(0, 12)},
                   {0, "GOOD", literal_stream("good")},
                   {0, "..", literal_stream("unsafe")}};
    write_set(work, "F", set);
    std::string dest = fresh("dest");
    run_result r = bigfile({"extract", "F", "-C", "../dest"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "bigfile: ../dest/BAD: compressed data truncated or corrupt\n"
              "bigfile: ..: unsafe destination path (a \"..\" level)\n");
    EXPECT_EQ(list_tree(dest), std::vector<std::string>{"GOOD"});
}

TEST_F(Extract, TheDirectoryIsMadeWithItsMissingParentsUnlessALevelIsNoDirectory) {
    set_description set;
    set.directories = {"SUB"};
    set.entries = {{1, "A.TXT", literal_stream("a")}};
    write_set(work, "M", set);
    write_file(root + "/file", "in the way");
    fresh("real");
    if (!on_windows) {
        // The link is relative, so it leads to the directory "real" beside it. Windows goes
        // without it, and the row that needs it is passed over there.
        ASSERT_EQ(make_symlink("real", (root + "/link")), 0);
    }
    // The rows cover a trailing slash, an absolute path, a link in the middle of the path, and a
    // plain file as the last level or as a parent. For ../file/sub the message names ../file, the
    // level that is in the way, and not the whole path.
    struct Case {
        std::string directory;  // -C
        std::string made;       // where the tree lands, below root; "" for nowhere
        std::string err;
    } cases[] = {
        {"../a/b/c/", "a/b/c", ""},
        {root + "/abs/x", "abs/x", ""},
        // A symlink to a directory is a level like any other.
        {"../link/new", "real/new", ""},
        {"../file", "", "bigfile: ../file exists and is not a directory\n"},
        {"../file/sub", "", "bigfile: ../file exists and is not a directory\n"},
    };
    std::string passed_over;
    for (auto &c : cases) {
        if (passed_over_on_windows({{"../link/new", "needs symbolic links"}}, c.directory, &passed_over)) continue;
        SCOPED_TRACE(c.directory);
        // Taken anew for each row, because the directories made by earlier rows stay below root.
        std::vector<std::string> before = list_tree(root);
        run_result r = bigfile({"extract", "M", "-C", c.directory});
        EXPECT_EQ(r.status, c.made.empty() ? 1 : 0);
        EXPECT_EQ(r.err, c.err);
        if (!c.made.empty()) {
            EXPECT_EQ(list_tree(root + "/" + c.made), (std::vector<std::string>{"SUB/", "SUB/A.TXT"}));
        } else {
            // A refused destination must not leave behind any level that was made on the way to
            // it.
            EXPECT_EQ(list_tree(root), before);
            EXPECT_EQ(read_file(root + "/file"), "in the way");
        }
    }
    SKIP_PASSED_OVER(passed_over);
}

TEST_F(Extract, ADestinationThatCannotBeCreatedIsOneFailedEntryAndTheRunGoesOn) {
    struct Case {
        const char *what;
        std::vector<set_entry> entries;
        bool read_only;  // the extraction directory, for a user who is not root
        std::string err, out;
        std::vector<std::string> tree;  // the extraction directory afterwards
    } cases[] = {
        {"a directory the set does not list",
         {{0, "NODIR\\A.TXT", literal_stream("a")}, {0, "GOOD", literal_stream("good")}}, false,
         "bigfile: ../dest/NODIR/A.TXT: cannot create the file: No such file or directory\n",
         "1 entry extracted (4 bytes), 1 failed\n", {"GOOD"}},
        {"a read-only extraction directory",
         {{0, "A.TXT", literal_stream("a")}, {0, "GOOD", literal_stream("good")}}, true,
         "bigfile: ../dest/A.TXT: cannot create the file: Permission denied\n"
         "bigfile: ../dest/GOOD: cannot create the file: Permission denied\n",
         "0 entries extracted (0 bytes), 2 failed\n", {}},
        // An empty name names no file: the walk stops there, as at a cut-off name.
        {"an empty name",
         {{0, "GOOD", literal_stream("good")}, {0, "", literal_stream("a")}, {0, "AFTER", literal_stream("b")}}, false,
         "bigfile: stopped: empty file name in D.000\n", "1 entry extracted (4 bytes), stopped before the end\n",
         {"GOOD"}},
    };
    std::string skipped;
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        remove_tree(work);
        make_directory(work, 0755);
        set_description set;
        set.entries = c.entries;
        write_set(work, "D", set);
        std::vector<std::string> parts = read_big_files(work, "D");
        std::string dest = fresh("dest");
        plant_canary();
        run_result r;
        if (c.read_only) {
            std::string why_not;
            chmod(dest.c_str(), 0555);
            r = bigfile_unprivileged({"extract", "D", "-C", "../dest"}, &why_not);
            if (!why_not.empty()) {
                skipped = why_not;
                remove_tree(dest);
                continue;
            }
        } else {
            r = bigfile({"extract", "D", "-C", "../dest"});
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(list_tree(dest), c.tree);
        EXPECT_EQ(canary_damage(), "");
        EXPECT_EQ(read_big_files(work, "D"), parts);
        EXPECT_EQ(list_tree(work).size(), parts.size());
        remove_tree(dest);
    }
    if (!skipped.empty()) GTEST_SKIP() << "the read-only row: " << skipped;
}

// A level of the tree that the user may enter but not list (mode 0111, a
// directory someone else made) is passed through, as the kernel passes
// through it by path: the host opens each level only to name what is below.
TEST_F(Extract, ALevelThatMayBeEnteredButNotListedIsPassedThrough) {
#if !defined(_WIN32) && !HOST_HAVE_O_PATH && !HOST_HAVE_O_SEARCH
    GTEST_SKIP() << "a portable build opens each level for reading (no O_PATH or O_SEARCH here): "
                    "such a level is refused, Permission denied";
#endif
    set_description set;
    set.directories = {"OUT", "OUT\\IN"};
    set.entries = {{2, "F.TXT", literal_stream("inside")}};
    write_set(work, "S", set);
    std::string dest = fresh("dest");
    make_tree(dest, {}, {"OUT/IN"});
    chmod((dest + "/OUT/IN").c_str(), 0777);
    chmod((dest + "/OUT").c_str(), 0111);
    std::string why_not;
    run_result r = bigfile_unprivileged({"extract", "S", "-C", "../dest", "--skip-existing"}, &why_not);
    chmod((dest + "/OUT").c_str(), 0755);
    if (!why_not.empty()) GTEST_SKIP() << why_not;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(dest + "/OUT/IN/F.TXT"), "inside");
}

// The mode open(2) gives a new file of mode 0666, as the tool sees the umask.
mode_t new_file_mode() {
    // umask can only be read by setting it, so it is put to 0 and restored at once. With a umask
    // of 022 the result is 0666 & ~022 = 0644.
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

mode_t mode_of(const std::string &path) { return (mode_t)file_mode(path); }

// The temporary names extract leaves below dir.
std::vector<std::string> temporaries(const std::string &dir) {
    std::vector<std::string> found;
    // The mark is looked for anywhere in the path, so temporaries in subdirectories are found too.
    // The paths are relative to dir.
    for (const std::string &p : list_tree(dir))
        if (p.find(".bigfile-") != std::string::npos) found.push_back(p);
    return found;
}

TEST_F(Extract, AFailedEntryLeavesAnExistingFileAsItWasAndAGoodOneTakesANewFilesMode) {
    std::string bad = literal_stream("new contents").substr(0, 10), good = literal_stream("new contents");
    struct Case {
        const char *what;
        std::string data;           // KEEP.TXT's entry
        bool existing;              // keep.txt there before, "old" of mode 0640
        std::vector<std::string> options;
        int status;
        std::string err;
        std::string after;          // what keep.txt or KEEP.TXT holds afterwards; "" for none
        mode_t mode;
    } cases[] = {
        {"a bad entry", bad, false, {}, 1, "bigfile: ../dest/KEEP.TXT: compressed data truncated or corrupt\n", "", 0},
        {"a bad entry over an existing file", bad, true, {}, 1,
         "bigfile: 1 file exists; nothing replaced (--overwrite or --skip-existing)\n", "old", 0640},
        {"a bad entry over an existing file, --overwrite", bad, true, {"--overwrite"}, 1,
         std::string("bigfile: ../dest/") + (on_windows ? "KEEP.TXT" : "keep.txt") +
             ": compressed data truncated or corrupt\n",
         "old", 0640},
        {"a good entry", good, false, {}, 0, "", "new contents", new_file_mode()},
        {"a good entry over an existing file, --overwrite", good, true, {"--overwrite"}, 0, "",
         "new contents", new_file_mode()},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        set_description set;
        set.entries = {{0, "KEEP.TXT", c.data}, {0, "NEXT", literal_stream("next")}};
        write_set(work, "K", set);
        std::vector<std::string> parts = read_big_files(work, "K");
        std::string dest = fresh("dest");
        plant_canary();
        if (c.existing) {
            write_file(dest + "/keep.txt", "old");
            chmod((dest + "/keep.txt").c_str(), 0640);
        }
        std::vector<std::string> args = {"extract", "K", "-C", "../dest"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        run_result r = bigfile(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        std::string kept = c.existing ? "keep.txt" : "KEEP.TXT";
        std::vector<std::string> tree = {"NEXT"};
        if (!c.after.empty()) tree.push_back(kept);
        std::sort(tree.begin(), tree.end());
        EXPECT_EQ(list_tree(dest), tree);
        if (!c.after.empty()) {
            EXPECT_EQ(read_file(dest + "/" + kept), c.after);
            if (!on_windows) {  // Windows has no modes
                EXPECT_EQ(mode_of(dest + "/" + kept), c.mode);
            }
        }
        EXPECT_EQ(canary_damage(), "");
        EXPECT_EQ(read_big_files(work, "K"), parts);
        remove_tree(dest);
    }
}

TEST_F(Extract, AnInterruptedEntryLeavesNoPartOfItAndTheResumeCompletesIt) {
    SKIP_ON_WINDOWS("needs POSIX signals, and a FIFO to hold the run");
    const std::string big = noise(12u << 20, 5);
    set_description set;
    set.directories = {"SUB"};
    set.entries = {{1, "FIRST", literal_stream("first")}, {1, "BIG", literal_stream(big)},
                   {1, "LAST", literal_stream("last")}};
    write_set(work, "S", set);
    std::vector<std::string> parts = read_big_files(work, "S");
    struct Case {
        const char *what;
        int sig;
        bool existing;  // SUB/BIG there before, "old"
        std::vector<std::string> options;
    } cases[] = {
        {"SIGINT", SIGINT, false, {}},
        {"SIGTERM", SIGTERM, false, {}},
        {"SIGHUP", SIGHUP, false, {}},
        {"SIGTERM over an existing file, --overwrite", SIGTERM, true, {"--overwrite"}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string dest = fresh("dest");
        plant_canary();
        if (c.existing) make_tree(dest, {{"SUB/BIG", "old"}});
        // One job, so that the hold finds the run at one place; many jobs
        // are in the test after this one.
        std::vector<std::string> args = {"extract", "S", "-C", "../dest", "-j", "1"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);

        // Held at the big entry's first write into its temporary file: the
        // first temporary opened once FIRST has its name.
        held_run h;
        ASSERT_TRUE(launch_held(&h, args, 1, "./SUB/FIRST", deadline));
        std::vector<std::string> at_hold = temporaries(dest);
        mode_t temp_mode = at_hold.size() == 1 ? mode_of(dest + "/" + at_hold[0]) : 0;
        send_signal(h.run.pid, c.sig);
        bool ended = wait_for_end(h.run.pid, std::chrono::milliseconds(5000));
        run_result r = finish_held(&h, deadline);
        ASSERT_TRUE(h.reached) << "the run never reached the big entry";
        EXPECT_TRUE(h.held) << "the run was not held in the big entry";
        EXPECT_TRUE(ended) << "the run did not end on the signal";
        EXPECT_EQ(at_hold.size(), 1u) << "one temporary file at the hold";
        EXPECT_EQ(temp_mode, 0600u);
        EXPECT_EQ(r.status, 128 + c.sig);
        EXPECT_EQ(r.err, "");
        // Nothing of the big entry under its name; an existing file as it was.
        std::vector<std::string> tree = {"SUB/", "SUB/FIRST"};
        if (c.existing) tree.insert(tree.begin() + 1, "SUB/BIG");
        EXPECT_EQ(list_tree(dest), tree);
        if (c.existing) {
            EXPECT_EQ(read_file(dest + "/SUB/BIG"), "old");
        }

        // The natural resume keeps what is whole and completes the rest.
        run_result resume = bigfile({"extract", "S", "-C", "../dest", c.existing ? "--overwrite" : "--skip-existing"});
        EXPECT_EQ(resume.status, 0) << resume.err;
        EXPECT_EQ(list_tree(dest), (std::vector<std::string>{"SUB/", "SUB/BIG", "SUB/FIRST", "SUB/LAST"}));
        EXPECT_EQ(read_file(dest + "/SUB/BIG"), big);
        EXPECT_EQ(canary_damage(), "");
        EXPECT_EQ(read_big_files(work, "S"), parts);
        remove_tree(dest);
    }
}

// A file made at the entry's name while the entry is decoded (after the
// run found the name free) is never replaced without --overwrite: the
// finished copy stays unnamed and is deleted. The host takes Linux's
// renameat2(RENAME_NOREPLACE) or, in a portable build, a hard link made at
// the name and the temporary's removed after.
TEST_F(Extract, AFileMadeAtTheNameWhileTheEntryIsWrittenIsReplacedOnlyWhenAsked) {
    SKIP_ON_WINDOWS("needs a FIFO to hold the run");
    const std::string big = noise(12u << 20, 7);
    set_description set;
    set.directories = {"SUB"};
    set.entries = {{1, "BIG", literal_stream(big)}, {1, "LAST", literal_stream("last")}};
    write_set(work, "S", set);
    struct Case {
        const char *what;
        std::vector<std::string> options;
        int status;
        std::string err;
        bool theirs_kept;
    } cases[] = {
        {"refused", {}, 1, "bigfile: ../dest/SUB/BIG: cannot move the finished file into place: File exists\n", true},
        {"--overwrite", {"--overwrite"}, 0, "", false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string dest = fresh("dest");
        std::vector<std::string> args = {"extract", "S", "-C", "../dest", "-j", "1", "-q"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Held at a write into the big entry's temporary: its rename, after
        // the last write, is still to come.
        held_run h;
        ASSERT_TRUE(launch_held(&h, args, 1, "", deadline));
        bool free_at_hold = !path_exists(dest + "/SUB/BIG");
        write_file(dest + "/SUB/BIG", "theirs");
        run_result r = finish_held(&h, deadline);
        ASSERT_TRUE(h.reached) << "the run never reached the big entry";
        EXPECT_TRUE(h.held) << "the run was not held in the big entry";
        EXPECT_TRUE(free_at_hold) << "the entry had its name before the hold";
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(read_file(dest + "/SUB/BIG"), c.theirs_kept ? "theirs" : big);
        EXPECT_EQ(read_file(dest + "/SUB/LAST"), "last");
        EXPECT_EQ(temporaries(dest), std::vector<std::string>{});
        remove_tree(dest);
    }
}

// Workers write several files at once: a signal deletes every temporary,
// whichever worker writes it, and no file under its name is part-written.
TEST_F(Extract, AnInterruptedRunOfManyJobsLeavesNoTemporaryAndOnlyWholeFiles) {
    SKIP_ON_WINDOWS("needs POSIX signals, and a FIFO to hold the run");
    std::map<std::string, std::string> whole;
    set_description set;
    set.directories = {"SUB"};
    for (int i = 0; i < 12; ++i) {
        std::string name = "F" + std::to_string(i);
        whole["SUB/" + name] = noise(i % 3 == 0 ? (3u << 20) : 20000, (unsigned)i);
        set.entries.push_back({1, name, literal_stream(whole["SUB/" + name])});
    }
    write_set(work, "S", set);
    std::vector<std::string> parts = read_big_files(work, "S");
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        std::string dest = fresh("dest");
        plant_canary();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        // Held once three temporaries were opened and a write follows:
        // every worker stops at its next call.
        held_run h;
        ASSERT_TRUE(launch_held(&h, {"extract", "S", "-C", "../dest", "-j", "4"}, 3, "", deadline));
        send_signal(h.run.pid, sig);
        bool ended = wait_for_end(h.run.pid, std::chrono::milliseconds(5000));
        run_result r = finish_held(&h, deadline);
        ASSERT_TRUE(h.reached) << "the run never had three files on their way";
        EXPECT_TRUE(h.held);
        EXPECT_TRUE(ended) << "the run did not end on the signal";
        EXPECT_EQ(r.status, 128 + sig);
        EXPECT_EQ(temporaries(dest), std::vector<std::string>{});
        for (const std::string &p : list_tree(dest)) {
            if (p.back() == '/') continue;
            EXPECT_TRUE(whole.count(p) && read_file(dest + "/" + p) == whole.at(p)) << p;
        }
        run_result resume = bigfile({"extract", "S", "-C", "../dest", "--skip-existing"});
        EXPECT_EQ(resume.status, 0) << resume.err;
        for (const auto &f : whole) EXPECT_EQ(read_file(dest + "/" + f.first), f.second) << f.first;
        EXPECT_EQ(canary_damage(), "");
        EXPECT_EQ(read_big_files(work, "S"), parts);
        remove_tree(dest);
    }
}

TEST_F(Extract, EveryFailedCallLeavesNoPartOfAFileAndAnExistingOneAsItWas) {
    // KEEP over an existing file, NEW across both big files, LAST.
    const std::map<std::string, std::string> whole = {
        {"D/KEEP", prose(3000)}, {"D/NEW", noise(9000, 3)}, {"D/LAST", "last"}};
    set_description set;
    set.directories = {"D"};
    set.entries = {{1, "KEEP", literal_stream(whole.at("D/KEEP"))}, {1, "NEW", literal_stream(whole.at("D/NEW"))},
                   {1, "LAST", literal_stream("last")}};
    set.cuts = {set_stream(set).size() / 2};
    write_set(work, "S", set);
    std::vector<std::string> parts = read_big_files(work, "S");
    const std::vector<std::string> args = {"extract", "S", "2", "-C", "../dest", "--overwrite"};
    auto prepare = [&] {
        remove_tree(root + "/dest");
        make_tree(fresh("dest"), {{"D/KEEP", "old"}});
    };
    prepare();
    std::string trace = root + "/trace";
    ASSERT_EQ(bigfile(args, {{"TORVASK_TRACE_CALLS", trace}}).status, 0);
    std::vector<traced_call> calls = read_trace(trace);
    ASSERT_GT(calls.size(), 10u);
    plant_canary();
    for (size_t n = 1; n <= calls.size(); ++n) {
        SCOPED_TRACE("call " + std::to_string(n) + ", " + calls[n - 1].service + " " + calls[n - 1].name);
        prepare();
        run_result r = bigfile(args, {{"TORVASK_FAIL_CALL", std::to_string(n)}});
        EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
        EXPECT_EQ(r.status == 0, r.err.empty()) << r.err;
        EXPECT_EQ(r.err.find(".bigfile-"), std::string::npos) << "a temporary's name means nothing to the user";
        // Each line tells the system's reason: the switch fails a call as
        // the system would with EIO, whichever call it is.
        std::istringstream lines(r.err);
        for (std::string line; std::getline(lines, line);)
            EXPECT_NE(line.find(": Input/output error"), std::string::npos) << line;
        std::string dest = root + "/dest";
        EXPECT_TRUE(path_exists(dest + "/D/KEEP")) << "the existing file is gone";
        for (const std::string &p : list_tree(dest)) {
            if (p.back() == '/') continue;
            std::string held = read_file(dest + "/" + p);
            // Under its name a file is whole, or the one that was there.
            bool as_it_was = p == "D/KEEP" && held == "old";
            EXPECT_TRUE(whole.count(p) && (held == whole.at(p) || as_it_was)) << p << " holds " << held.size() << " bytes";
        }
        if (r.status == 0) {
            EXPECT_EQ(list_tree(dest), (std::vector<std::string>{"D/", "D/KEEP", "D/LAST", "D/NEW"}));
        }
        EXPECT_EQ(canary_damage(), "");
        EXPECT_EQ(read_big_files(work, "S"), parts);
    }
}

TEST_F(Extract, AnEntryNeverOverwritesTheSetItself) {
    set_description set;
    set.entries = {{0, "s.000", literal_stream("not a set")}, {0, "OK", literal_stream("ok")}};
    write_set(work, "S", set);
    std::vector<std::string> parts = read_big_files(work, "S");
    run_result r = bigfile({"extract", "S", "--overwrite"});
    EXPECT_EQ(r.status, 1);
    // Named as the path written: without -C, below the current directory;
    // in the case of the file there, or on Windows as stored.
    EXPECT_EQ(r.err, std::string("bigfile: ") + (on_windows ? "s.000" : "S.000") + ": is a big file of the set being read\n");
    EXPECT_EQ(read_big_files(work, "S"), parts);
    EXPECT_EQ(read_file(at("OK")), "ok");
}

}  // namespace
