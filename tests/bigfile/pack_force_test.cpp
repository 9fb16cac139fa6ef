// pack --force: only the set the tools read for NAME is replaced, a
// directory at one of its names is refused and left, stale files of runs
// whose lock is free go and a live run's stay, a failure at any step of the swap puts the old set back (or,
// once the new set is whole, names what is left), and a real SIGINT,
// SIGTERM or SIGHUP at any phase finds the old set or the new one whole.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <regex>

#include "bigfile_fixture.h"
#include "emulation.h"
#include "host/host_lock.h"
#include "trace_hold.h"

namespace {

using tree_state = std::map<std::string, std::string>;

// A call on one of pack's temporaries or old big files kept aside.
bool on_temporary(const traced_call &call) { return call.name.find("/.bigfile-") != std::string::npos; }

// A run's own process number in a message, which changes from run to run.
std::string without_pid(const std::string &s) { return std::regex_replace(s, std::regex(R"(\.bigfile-\d+-)"), ".bigfile-PID-"); }

class PackForce : public BigfileTest {
protected:
    std::string tree, out;
    std::vector<std::string> old_set, new_set;  // the big files' bytes
    void SetUp() override {
        BigfileTest::SetUp();
        tree = fresh("tree");
        out = fresh("out");
    }
    // The old set packs one tree and the new set another, at this volume
    // size; the bytes of each come from a pack into a directory of its own.
    void make_sets(const std::string &out_dir, size_t old_bytes, size_t new_bytes, const std::string &size) {
        std::string ref = fresh("ref");
        make_tree(tree, {{"F", noise(old_bytes, 3)}});
        ASSERT_EQ(run_binary(bigfile_binary(), ref, {"pack", "OLD", "../tree", "--volume-size", size}, {{"TMP", tmp}}).status, 0);
        old_set = read_big_files(ref, "OLD");
        remove_tree(ref);
        ref = fresh("ref");
        make_tree(tree, {{"F", noise(new_bytes, 4)}});
        ASSERT_EQ(run_binary(bigfile_binary(), ref, {"pack", "OLD", "../tree", "--volume-size", size}, {{"TMP", tmp}}).status, 0);
        new_set = read_big_files(ref, "OLD");
        remove_tree(ref);
        ASSERT_GT(old_set.size(), new_set.size());
        write_big_files(out_dir, "OLD", old_set);
    }
    // The root's state with the set NAME in `dir` (relative to the root)
    // replaced by `set`.
    tree_state with_set(tree_state state, const std::string &dir, const std::string &name,
                        const std::vector<std::string> &gone, const std::vector<std::string> &set) {
        for (size_t i = 0; i < gone.size(); ++i) state.erase(dir + "/" + big_file(name, i));
        for (size_t i = 0; i < set.size(); ++i) state[dir + "/" + big_file(name, i)] = "file " + set[i];
        return state;
    }
};

struct ForceCase {
    const char *what;
    std::function<void(const std::string &out, const std::vector<std::string> &old_set)> prepare;
    int status;
    std::string err;
    std::vector<std::string> gone;  // names in out/ that the pack replaces or deletes
    std::string spelling;           // the new set's names; none for a refusal
};

TEST_F(PackForce, OnlyTheSetTheToolsReadIsReplaced) {
    const ForceCase cases[] = {
        {"GAME beside another spelling's set",
         [](auto &o, auto &old) {
             write_big_files(o, "GAME", old);
             write_big_files(o, "game", {old[0], old[1], old[2], old[3], old[4], old[5], old[0], old[1], old[2]});
         },
         0, "", {"GAME.000", "GAME.001", "GAME.002", "GAME.003", "GAME.004", "GAME.005", "GAME.006"}, "GAME"},
        {"a set of another spelling alone",
         [](auto &o, auto &old) { write_big_files(o, "game", old); },
         0, "", {"game.000", "game.001", "game.002", "game.003", "game.004", "game.005", "game.006"}, "game"},
        {"a directory at a big file's name",
         [](auto &o, auto &old) {
             write_big_files(o, "GAME", old);
             ASSERT_EQ(unlink((o + "/GAME.005").c_str()), 0);
             make_tree(o, {{"GAME.005/inside", "x"}});
         },
         1, "bigfile: ../out/GAME.005 is a directory (not replaced)\n", {}, ""},
        {"a directory at a name the new set takes, after a gap",
         [](auto &o, auto &) { make_tree(o, {{"GAME.002/inside", "x"}}); },
         1, "bigfile: ../out/GAME.002 is a directory (not replaced); nothing written\n", {}, ""},
    };
    const windows_rows posix_only = {
        {"GAME beside another spelling's set", "names that differ only in case cannot both exist"}};
    std::string passed_over;
    for (const ForceCase &c : cases) {
        if (passed_over_on_windows(posix_only, c.what, &passed_over)) continue;
        SCOPED_TRACE(c.what);
        remove_tree(out);
        out = fresh("out");
        make_sets(out, 3000, 2000, "500");
        ASSERT_EQ(old_set.size(), 7u);
        ASSERT_EQ(new_set.size(), 5u);
        for (size_t i = 0; i < old_set.size(); ++i) unlink((out + "/" + big_file("OLD", i)).c_str());
        c.prepare(out, old_set);
        tree_state before = tree_snapshot(root);
        run_result r = bigfile({"pack", "../out/GAME", "../tree", "--volume-size", "500", "--force"});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        tree_state expected = before;
        for (auto &name : c.gone) expected.erase("out/" + name);
        for (size_t i = 0; !c.spelling.empty() && i < new_set.size(); ++i)
            expected["out/" + big_file(c.spelling, i)] = "file " + new_set[i];
        EXPECT_EQ(tree_snapshot(root), expected);
    }
    SKIP_PASSED_OVER(passed_over);
}

TEST_F(PackForce, StaleFilesOfRunsThatAreGoneAreRemoved) {
    // A run that is gone left its lock file, free now, or none at all; a
    // live run holds its lock (here this process, as another machine's run
    // would, whatever its number means here).
    std::string dead = "4001", lockless = "4002", live = "4003";
    make_tree(tree, {{"A", "a"}});
    make_tree(out, {{".bigfile-" + dead + "-000.tmp", "stale"},
                    {".bigfile-" + dead + "-017.tmp", "stale"},
                    {".bigfile-" + dead + "-scratch-a1B2c3", "a scratch file left"},
                    {".bigfile-" + dead + ".run.lock", ""},
                    {".bigfile-" + lockless + "-000.tmp", "stale"},
                    {".bigfile-" + live + "-000.tmp", "a live run's"},
                    {".bigfile-" + live + "-scratch-a1B2c3", "a live run's"},
                    {".bigfile-" + dead + "-old-000.tmp", "an old big file kept"},
                    {".bigfile-" + dead + "-00.tmp", "not a temporary's name"},
                    {".bigfile-" + dead + "-scratch-a1B2c", "not a scratch file's name"},
                    {".bigfile-" + dead + "-000.tmp.x", "not a temporary's name"}},
              {".bigfile-" + dead + "-001.tmp"});
    host_lock *held = nullptr;
    ASSERT_EQ(host_take_lock((out + "/.bigfile-" + live + ".run.lock").c_str(), false, &held), HOST_LOCK_TAKEN);
    tree_state before = tree_snapshot(root);
    run_result r = bigfile({"pack", "../out/NEW", "../tree"});
    tree_state after = tree_snapshot(root);
    host_drop_lock(held);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(after.count("out/NEW.000"));
    after.erase("out/NEW.000");
    for (const std::string &name : {dead + "-000.tmp", dead + "-017.tmp", dead + "-scratch-a1B2c3", dead + ".run.lock",
                                    lockless + "-000.tmp"})
        before.erase("out/.bigfile-" + name);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(path_exists(out + "/.bigfile-" + live + ".run.lock")) << "the lock file goes with its lock";
}

TEST_F(PackForce, FilesOfAKilledRunOfItsOwnNumberDoNotStandInItsWay) {
    // In a container every run may have the same number. The shell plants
    // what a killed run of its own number left, then becomes bigfile.
    SKIP_ON_WINDOWS("needs a POSIX shell whose exec keeps its process number");
    if (tools_emulated) GTEST_SKIP() << "the emulator's script may not keep the shell's number";
    make_sets(out, 3000, 2000, "500");
    struct planted_case {
        const char *what;
        std::vector<std::string> names;  // after ".bigfile-PID"
        int status;
        std::string err;  // with the run's number as PID
    } cases[] = {
        {"its temporaries, a scratch file and its lock file", {"-000.tmp", "-001.tmp", "-scratch-a1B2c3", ".run.lock"}, 0,
         ""},
        // The only copy of an older big file: never taken by the swap.
        {"an old big file it kept aside", {"-old-001.tmp"}, 1,
         "bigfile: warning: a run kept the old big files of a set it replaced in ../out aside, and they are still "
         "there: ../out/.bigfile-PID-old-001.tmp\n"
         "bigfile: warning: if that run was killed while it replaced ../out/OLD, ../out/OLD may be part new, part old, "
         "and these the "
         "only copies of its old big files: keep them (`bigfile test ../out/OLD` tells whether the set reads whole); "
         "renaming each to ../out/OLD.NNN (NNN as in its name) puts the old big files of those numbers back\n"
         "bigfile: ../out/.bigfile-PID-old-001.tmp keeps the old OLD.001 of a run that was killed while it "
         "replaced the set: move it away first\n"},
    };
    for (const planted_case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_tree(out);
        out = fresh("out");
        write_big_files(out, "OLD", old_set);
        std::string plant;
        for (const std::string &name : c.names) plant += "echo left > ../out/.bigfile-$$" + name + " && ";
        run_result r = run_binary("/bin/sh", work,
                                  {"-c", plant + "exec \"$0\" \"$@\"", bigfile_binary(), "-q", "pack", "../out/OLD",
                                   "../tree", "--volume-size", "500", "--force"},
                                  {{"TMP", tmp}});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(without_pid(r.err), c.err);
        std::vector<std::string> left;
        for (const std::string &name : list_tree(out))
            if (name.find(".bigfile-") != std::string::npos) left.push_back(without_pid(name));
        if (c.status == 0) {
            EXPECT_TRUE(read_big_files(out, "OLD") == new_set) << "not the new set";
            EXPECT_EQ(left, std::vector<std::string>{});
        } else {
            EXPECT_TRUE(read_big_files(out, "OLD") == old_set) << "not the old set";
            EXPECT_EQ(left, std::vector<std::string>{".bigfile-PID-old-001.tmp"});
        }
    }
}

// What a run that fails at a traced call of the swap leaves.
struct failure_outcome {
    int status;
    std::string err;    // with the run's number as PID
    bool new_set;       // the new set is in place, else the old one
    std::string left;   // a name of out/ left with the old bytes of the old big file `left_index`
    size_t left_index;
};

failure_outcome expected_outcome(const traced_call &call, size_t new_count) {
    const std::string &s = call.service;
    std::string name = call.name.substr(call.name.find_last_of('/') + 1);
    std::string shown = without_pid("../out/" + name);
    if (s == "link" || s == "release") return {0, "", true, "", 0};  // moved aside instead; held to the end
    // The switch fails a call as the system would with EIO.
    const std::string reason = ": Input/output error";
    if (s == "delete" && name.rfind("OLD.", 0) == 0)
        return {1, "bigfile: cannot delete " + shown + " of the older set" + reason + "; give the count " +
                       std::to_string(new_count) + " when reading the new set\n",
                true, name, (size_t)std::stoul(name.substr(4))};
    if (s == "delete") {
        size_t index = (size_t)std::stoul(name.substr(name.size() - 7, 3));
        return {1, "bigfile: cannot delete " + shown + " (the old ../out/" + big_file("OLD", index) + ")" + reason + "\n",
                true, name, index};
    }
    // A rename is named by the big file it makes, never by the temporary.
    std::string why = s == "flush" || s == "close" ? "write error in ../out/" + big_file("OLD", new_count - 1)
                      : s == "list"                ? "cannot read directory ../out"
                      : s == "stat"                ? "cannot read " + shown
                      : s == "hold"                ? "cannot hold off SIGINT, SIGTERM and SIGHUP while the set is put in place"
                      : s == "rename"              ? "cannot put in place " + shown
                                                   : "an unexpected call: " + s;
    return {1, "bigfile: " + why + reason + "; nothing written\n", false, "", 0};
}

TEST_F(PackForce, AFailureAtAnyStepOfTheSwapLeavesOneSetWhole) {
    // Every call after the last write of a good run, failed in turn (the
    // host layer's switch) on a fresh copy of the old set.
    make_sets(out, 3000, 2000, "500");
    const std::vector<std::string> args = {"pack", "../out/OLD", "../tree", "--volume-size", "500", "--force"};
    std::string trace = root + "/trace";
    ASSERT_EQ(bigfile(args, {{"TORVASK_TRACE_CALLS", trace}}).status, 0);
    std::vector<traced_call> calls = read_trace(trace);
    unlink(trace.c_str());
    size_t last_write = 0;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].service == "write") last_write = i;
    ASSERT_GT(last_write, 0u);
    for (size_t i = last_write + 1; i < calls.size(); ++i) {
        const traced_call &call = calls[i];
        SCOPED_TRACE("failing call " + std::to_string(call.number) + " " + call.service + " " + call.name);
        remove_tree(out);
        out = fresh("out");
        write_big_files(out, "OLD", old_set);
        tree_state before = tree_snapshot(root);
        run_result r = bigfile(args, {{"TORVASK_FAIL_CALL", std::to_string(call.number)}});
        failure_outcome want = expected_outcome(call, new_set.size());
        EXPECT_EQ(r.status, want.status);
        EXPECT_EQ(without_pid(r.err), want.err);
        EXPECT_EQ(r.out.find("torvask OLD ") != std::string::npos, want.new_set) << r.out;
        tree_state expected = want.new_set ? with_set(before, "out", "OLD", old_set, new_set) : before;
        tree_state after = tree_snapshot(root);
        if (!want.left.empty()) {
            std::string left;
            for (auto &[k, v] : after)
                if (without_pid(k) == without_pid("out/" + want.left)) left = k;
            EXPECT_NE(left, "") << "the run names what it left";
            expected[left] = "file " + old_set[want.left_index];
        }
        EXPECT_EQ(after, expected);
    }
}

enum swap_phase { WRITING, LINKING, RENAMING, REMOVING_SURPLUS, REMOVING_ASIDES };

struct SignalCase {
    const char *what;
    int sig;
    swap_phase at;
};

TEST_F(PackForce, ASignalAtAnyPhaseFindsOneSetWhole) {
    SKIP_ON_WINDOWS("needs POSIX signals, and a FIFO to hold the run");
    // Long names of many big files: each phase of the swap is far longer in
    // trace lines than a held run goes on past the call it is held after.
    std::string deep = "out/" + std::string(200, 'o');
    ASSERT_EQ(make_directory((root + "/" + deep), 0755), 0);
    make_sets(root + "/" + deep, 30000, 18000, "100");
    ASSERT_GT(new_set.size(), 150u);
    ASSERT_GT(old_set.size() - new_set.size(), 100u);
    const std::vector<std::string> args = {"pack", "../" + deep + "/OLD", "../tree", "--volume-size", "100", "--force"};
    const SignalCase cases[] = {
        {"SIGINT while writing", SIGINT, WRITING},
        {"SIGTERM while writing", SIGTERM, WRITING},
        {"SIGHUP while writing", SIGHUP, WRITING},
        {"SIGINT while linking the old big files aside", SIGINT, LINKING},
        {"SIGTERM while linking the old big files aside", SIGTERM, LINKING},
        {"SIGHUP while linking the old big files aside", SIGHUP, LINKING},
        {"SIGINT while renaming the new big files in", SIGINT, RENAMING},
        {"SIGTERM while renaming the new big files in", SIGTERM, RENAMING},
        {"SIGHUP while renaming the new big files in", SIGHUP, RENAMING},
        {"SIGINT while deleting the old big files after the new last", SIGINT, REMOVING_SURPLUS},
        {"SIGTERM while deleting the old big files after the new last", SIGTERM, REMOVING_SURPLUS},
        {"SIGHUP while deleting the old big files after the new last", SIGHUP, REMOVING_SURPLUS},
        {"SIGINT while deleting the old big files kept aside", SIGINT, REMOVING_ASIDES},
        {"SIGTERM while deleting the old big files kept aside", SIGTERM, REMOVING_ASIDES},
        {"SIGHUP while deleting the old big files kept aside", SIGHUP, REMOVING_ASIDES},
    };
    const std::function<bool(const traced_call &)> phase_call[] = {
        [](const traced_call &c) { return c.service == "open" && on_temporary(c); },
        [](const traced_call &c) { return c.service == "link"; },
        [](const traced_call &c) { return c.service == "rename"; },
        [](const traced_call &c) { return c.service == "delete"; },
        [](const traced_call &c) { return c.service == "delete" && on_temporary(c); },
    };
    for (const SignalCase &c : cases) {
        SCOPED_TRACE(c.what);
        remove_tree(root + "/" + deep);
        ASSERT_EQ(make_directory((root + "/" + deep), 0755), 0);
        write_big_files(root + "/" + deep, "OLD", old_set);
        unlink((root + "/trace").c_str());
        tree_state before = tree_snapshot(root);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);

        trace_hold h;
        ASSERT_TRUE(open_trace_hold(&h, root + "/trace"));
        launched l = launch_binary(bigfile_binary(), work, args, {{"TMP", tmp}, {"TORVASK_TRACE_CALLS", h.fifo}});
        bool reached = read_trace_until(&h, phase_call[c.at], deadline);
        hold_trace(&h);
        bool held = reached && wait_until_asleep(l.pid, deadline);
        // Where the set stood at the hold: how many big files were new.
        size_t new_ones = 0, old_ones = 0;
        for (size_t i = 0; i < old_set.size(); ++i) {
            std::string path = root + "/" + deep + "/" + big_file("OLD", i);
            if (!path_exists(path)) continue;
            std::string bytes = read_file(path);
            new_ones += i < new_set.size() && bytes == new_set[i];
            old_ones += bytes == old_set[i];
        }
        send_signal(l.pid, c.sig);
        // A signal held off leaves the run waiting on its trace; one that is
        // not ends it at once.
        bool ended = wait_for_end(l.pid, std::chrono::milliseconds(c.at == WRITING ? 5000 : 200));
        read_trace_to_end(&h, deadline);
        run_result r = collect_run(&l, std::chrono::seconds(60));
        ASSERT_TRUE(held) << "the run was not held at its phase";
        EXPECT_EQ(ended, c.at == WRITING) << "the run ended on the signal";
        EXPECT_EQ(r.status, 128 + c.sig);
        switch (c.at) {
        case WRITING: EXPECT_EQ(old_ones, old_set.size()); break;
        case LINKING: EXPECT_EQ(old_ones, old_set.size()); break;
        case RENAMING:
            // Mixed on disk at the hold, and whole once the signal came.
            EXPECT_GT(new_ones, 0u);
            EXPECT_GT(old_ones, old_set.size() - new_set.size());
            break;
        case REMOVING_SURPLUS:
        case REMOVING_ASIDES: EXPECT_EQ(new_ones, new_set.size()); break;
        }
        tree_state after = tree_snapshot(root);
        after.erase("trace");
        before.erase("trace");
        EXPECT_EQ(after, c.at == WRITING ? before : with_set(before, deep, "OLD", old_set, new_set));
    }
}

TEST_F(PackForce, ARunKilledOutrightWhileItRenamesIsToldAndItsAdvicePutsTheOldSetBack) {
    SKIP_ON_WINDOWS("needs POSIX signals, and a FIFO to hold the run");
    // As above, a run held while it renames the new big files in, here
    // killed outright: the set is left part new, part old, and the next
    // command to read it says which renames put the old set back.
    std::string deep = "out/" + std::string(200, 'o');
    ASSERT_EQ(make_directory((root + "/" + deep), 0755), 0);
    make_sets(root + "/" + deep, 30000, 18000, "100");
    ASSERT_GT(new_set.size(), 150u);
    write_big_files(root + "/" + deep, "OLD", old_set);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    trace_hold h;
    ASSERT_TRUE(open_trace_hold(&h, root + "/trace"));
    launched l = launch_binary(bigfile_binary(), work,
                               {"pack", "../" + deep + "/OLD", "../tree", "--volume-size", "100", "--force"},
                               {{"TMP", tmp}, {"TORVASK_TRACE_CALLS", h.fifo}});
    bool reached = read_trace_until(&h, [](const traced_call &c) { return c.service == "rename"; }, deadline);
    hold_trace(&h);
    bool held = reached && wait_until_asleep(l.pid, deadline);
    send_signal(l.pid, SIGKILL);
    wait_for_end(l.pid, std::chrono::milliseconds(5000));
    read_trace_to_end(&h, deadline);
    run_result killed = collect_run(&l, std::chrono::seconds(60));
    ASSERT_TRUE(held) << "the run was not held while it renamed";
    ASSERT_EQ(killed.status, 128 + SIGKILL);

    run_result r = bigfile({"list", "../" + deep + "/OLD"});
    std::smatch told;
    const std::string err = r.err;
    ASSERT_TRUE(std::regex_search(err, told, std::regex("is part new, part old \\(that run was killed while it replaced "
                                                        "it, or is at work\\): .* Renaming (.*) puts the old set back; "
                                                        "the others are other names \\(hard links\\) of ")))
        << err;
    // Done as told: each rename, and the other names deleted (the rest of
    // the aside files: they are the big files still in place).
    std::string renames = told[1];
    size_t done = 0;
    for (size_t at = 0; at < renames.size();) {
        size_t to = renames.find(" to ", at), next = renames.find(", ", to);
        std::string from = renames.substr(at, to - at);
        std::string onto = renames.substr(to + 4, next == std::string::npos ? std::string::npos : next - to - 4);
        std::filesystem::rename(to_path(work + "/" + from), to_path(work + "/" + onto));
        ++done;
        at = next == std::string::npos ? renames.size() : next + 2;
    }
    EXPECT_GT(done, 0u);
    EXPECT_LT(done, new_set.size()) << "the run was killed before it renamed them all";
    for (const std::string &name : list_tree(root + "/" + deep))
        if (name.find("-old-") != std::string::npos) unlink((root + "/" + deep + "/" + name).c_str());
    EXPECT_TRUE(read_big_files(root + "/" + deep, "OLD") == old_set) << "not the old set";
    EXPECT_EQ(bigfile({"test", "../" + deep + "/OLD"}).status, 0);
}

}  // namespace
