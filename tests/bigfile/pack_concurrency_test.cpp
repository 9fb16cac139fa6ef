// pack beside other runs and writers: one pack of a set at a time in its
// directory (a second is refused, or waits its turn with --wait), a big file
// that appears while the set is written is never replaced, and a file
// rewritten while pack reads it is never packed as a mix of two versions.
// Real runs of bigfile on real files; the lock a run meets is held by a
// real second pack or by this process on the same lock file.
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "bigfile_fixture.h"
#include "host/host_lock.h"
#include "trace_hold.h"

namespace {

class PackConcurrency : public BigfileTest {
protected:
    std::string tree, out;
    void SetUp() override {
        BigfileTest::SetUp();
        tree = fresh("tree");
        out = fresh("out");
    }
    // The set S in out/ extracted into a fresh directory: what it holds.
    std::map<std::string, std::string> extracted(const std::string &name) {
        std::string into = fresh(name);
        run_result r = bigfile({"extract", "../out/S", "-C", "../" + name});
        EXPECT_EQ(r.status, 0) << r.err;
        return tree_snapshot(into);
    }
};

const auto a_minute = std::chrono::seconds(60);

// Files enough that a run held after its walk has far more calls to make
// than the held trace takes: it is still held when the test acts.
std::map<std::string, std::string> many_files() {
    std::map<std::string, std::string> files;
    for (int i = 0; i < 300; ++i) files["F" + std::to_string(i)] = noise(100, (unsigned)i);
    return files;
}

bool opens_a_temporary(const traced_call &call) {
    return call.service == "open" && call.name.find("/.bigfile-") != std::string::npos;
}

TEST_F(PackConcurrency, ASecondPackOfTheSetIsRefusedOrWaitsItsTurn) {
    make_tree(tree, {{"A", noise(5000, 1)}});
    // Held as any other run of S would hold it: the set's name in upper case.
    host_lock *held = nullptr;
    ASSERT_EQ(host_take_lock((out + "/.bigfile-S.lock").c_str(), false, &held), HOST_LOCK_TAKEN);
    auto before = tree_snapshot(root);
    for (const std::vector<std::string> &args : {std::vector<std::string>{"pack", "../out/S", "../tree"},
                                                 {"pack", "../out/s", "../tree", "--force"}}) {
        SCOPED_TRACE(args[1]);
        run_result r = bigfile(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "bigfile: another run is packing or changing " + args[1].substr(7) + " in ../out\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(tree_snapshot(root), before);
    }

    // With --wait the run goes on once the lock is let go. Where the run
    // can be watched, it is seen asleep on the lock first.
    trace_hold h;
    bool traced = open_trace_hold(&h, root + "/trace");
    std::map<std::string, std::string> env = {{"TMP", tmp}};
    if (traced) env["TORVASK_TRACE_CALLS"] = h.fifo;
    launched l = launch_binary(bigfile_binary(), work, {"pack", "../out/S", "../tree", "--wait"}, env);
    if (traced) {
        const auto deadline = std::chrono::steady_clock::now() + a_minute;
        bool asked = read_trace_until(
            &h, [](const traced_call &c) { return c.service == "lock" && c.name == "../out/.bigfile-S.lock"; },
            deadline);
        EXPECT_TRUE(asked && wait_until_asleep(l.pid, deadline)) << "the run was not seen waiting";
        EXPECT_FALSE(path_exists(out + "/S.000"));
    }
    host_drop_lock(held);
    if (traced) read_trace_to_end(&h, std::chrono::steady_clock::now() + a_minute);
    run_result r = collect_run(&l, a_minute);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(extracted("got"), tree_snapshot(tree));
    auto after = tree_snapshot(out);
    EXPECT_EQ(after.size(), 1u) << "the set alone, its lock file gone";
}

TEST_F(PackConcurrency, TwoPacksOfOneSetAtOnceLeaveTheFirstOnesSet) {
    SKIP_ON_WINDOWS("needs a FIFO to hold the run");
    // The first run is held once its walk is over and its first big file
    // begun; the second, of another tree, with --force too, finds it there.
    make_tree(tree, many_files());
    std::string other = fresh("other");
    make_tree(other, {{"B", noise(7000, 2)}});
    for (bool force : {false, true}) {
        SCOPED_TRACE(force ? "with --force" : "without --force");
        remove_tree(out);
        out = fresh("out");
        std::vector<std::string> first = {"pack", "../out/S", "../tree"}, second = {"pack", "../out/S", "../other"};
        if (force) {
            first.push_back("--force");
            second.push_back("--force");
        }
        unlink((root + "/trace").c_str());
        trace_hold h;
        const auto deadline = std::chrono::steady_clock::now() + a_minute;
        ASSERT_TRUE(open_trace_hold(&h, root + "/trace"));
        launched l = launch_binary(bigfile_binary(), work, first, {{"TMP", tmp}, {"TORVASK_TRACE_CALLS", h.fifo}});
        bool reached = read_trace_until(&h, opens_a_temporary, deadline);
        hold_trace(&h);
        bool held = reached && wait_until_asleep(l.pid, deadline);
        run_result r = bigfile(second);
        read_trace_to_end(&h, deadline);
        run_result first_run = collect_run(&l, a_minute);
        ASSERT_TRUE(held) << "the first run was not held";
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "bigfile: another run is packing or changing S in ../out\n");
        EXPECT_EQ(first_run.status, 0) << first_run.err;
        auto got = extracted("got");
        EXPECT_EQ(got, tree_snapshot(tree));
        remove_tree(root + "/got");
    }
}

TEST_F(PackConcurrency, ABigFileThatAppearsMeanwhileIsNeverReplaced) {
    SKIP_ON_WINDOWS("needs a FIFO to hold the run");
    // Held as the set is put in place, after its last look at the
    // directory; someone else's file then appears at the name of the last
    // big file, which the run reaches far past the hold (a held run goes
    // on for as many calls as the held trace takes).
    make_tree(tree, {{"A", noise(30000, 1)}});
    const std::vector<std::string> args = {"pack", "../out/S", "../tree", "--volume-size", "100"};
    std::string ref = fresh("ref");
    ASSERT_EQ(run_binary(bigfile_binary(), ref, {"pack", "S", "../tree", "--volume-size", "100"}, {{"TMP", tmp}}).status, 0);
    size_t count = read_big_files(ref, "S").size();
    ASSERT_GT(count, 250u);
    char last[16];
    snprintf(last, sizeof last, "S.%03zu", count - 1);
    trace_hold h;
    const auto deadline = std::chrono::steady_clock::now() + a_minute;
    ASSERT_TRUE(open_trace_hold(&h, root + "/trace"));
    launched l = launch_binary(bigfile_binary(), work, args, {{"TMP", tmp}, {"TORVASK_TRACE_CALLS", h.fifo}});
    bool reached = read_trace_until(&h, [](const traced_call &c) { return c.service == "hold"; }, deadline);
    hold_trace(&h);
    bool held = reached && wait_until_asleep(l.pid, deadline);
    write_file(out + "/" + last, "someone else's");
    read_trace_to_end(&h, deadline);
    run_result r = collect_run(&l, a_minute);
    ASSERT_TRUE(held) << "the run was not held";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "bigfile: cannot put in place ../out/" + std::string(last) + ": File exists; nothing written\n");
    // The big files put in place before it are taken back.
    EXPECT_EQ(tree_snapshot(out), (std::map<std::string, std::string>{{last, "file someone else's"}}));
}

TEST_F(PackConcurrency, AFileRewrittenWhileItIsReadIsNeverPackedAsAMix) {
    // A writer rewrites a large file in place, to its own size, one version
    // after the other, all the time pack reads it on one job. The run
    // either refuses the file, writing nothing, or packs one whole version.
    // Bytes that take a while to compress, so that the pieces are read far
    // apart while the writer goes round many times.
    const size_t size = 8u << 20;
    const std::string versions[2] = {noise(size, 1), noise(size, 2)};
    make_tree(tree, {{"BIG", versions[0]}});
    std::atomic<bool> stop{false};
    std::atomic<int> rewrites{0};
    std::thread writer([&] {
        std::fstream f(tree + "/BIG", std::ios::in | std::ios::out | std::ios::binary);
        for (int n = 1; !stop; ++n) {
            const std::string &v = versions[n % 2];
            for (size_t at = 0; at < size && !stop; at += 1u << 20) {
                f.seekp((std::streamoff)at);
                f.write(v.data() + at, 1u << 20);
                f.flush();
            }
            ++rewrites;
        }
    });
    while (rewrites == 0) std::this_thread::yield();
    run_result r = bigfile({"pack", "../out/S", "../tree", "-j", "1", "--quiet"});
    stop = true;
    writer.join();
    if (r.status != 0) {
        EXPECT_EQ(r.status, 1);
        // Seen as it was read, or already as the walk opened it.
        const std::string changed = "bigfile: ../tree/BIG changed while it was packed";
        EXPECT_TRUE(r.err == changed + "; nothing written\n" ||
                    r.err == changed + "\nbigfile: pack stopped: 1 problem in the tree, nothing written\n")
            << r.err;
        EXPECT_EQ(tree_snapshot(out), (std::map<std::string, std::string>{}));
        return;
    }
    auto got = extracted("got");
    ASSERT_EQ(got.size(), 1u);
    const std::string &bytes = got["BIG"];
    EXPECT_TRUE(bytes == "file " + versions[0] || bytes == "file " + versions[1]) << "a mix of two versions";
}

}  // namespace
