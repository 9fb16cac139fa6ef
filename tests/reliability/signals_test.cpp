// SIGINT, SIGTERM and SIGHUP, sent for real at a phase of a run: the run
// ends with status 128 + the signal, its temporary file deleted, each
// destination whole or absent, every big file as it was, and every line it
// printed whole. During the final deletions a signal waits: the run ends
// done, the set wholly deleted. The run is held still at its phase through
// its call trace (trace_hold.h).
#include <csignal>

#include "guarded.h"
#include "trace_hold.h"

namespace {

enum phase { MAKING_DIRECTORIES, STAGING, DECODING, BEFORE_THE_END, FINAL_DELETIONS };

struct SignalCase {
    const char *what;
    int sig;
    phase at;
};

void PrintTo(const SignalCase &c, std::ostream *os) { *os << c.what; }

// A big entry staged over several big files and decoded, between small
// ones, in a listed directory; deep listed directories and empty big files
// after the last entry make the stretches at the start and before the end
// long. A held run goes on for at most two pipe pages of trace lines (what
// the test read past the call it waits for, and a page more) before it
// blocks: each phase is far longer than that.
struct signal_set {
    std::string big = noise(24u << 20, 7);
    std::vector<std::string> names{"SUB\\A", "SUB\\BIG", "SUB\\C", "SUB\\LAST"};
    set_description set;
    signal_set() {
        set.directories = {"SUB"};
        for (int i = 0; i < 63; ++i) set.directories.push_back(std::string("D").append(std::to_string(i)) + "\\a\\b\\c\\d\\e\\f\\g\\h\\i\\j\\k");
        set.entries = {{1, "A", literal_stream("first")},
                       {1, "BIG", literal_stream(big)},
                       {1, "C", literal_stream("third")},
                       {1, "LAST", literal_stream("last")}};
        size_t total = set_stream(set).size();
        set.cuts = {total / 4, total / 2, 3 * total / 4};
        set.cuts.resize(3 + 600, total);
    }
};

// The last call before the hold, for each phase, as the run makes its calls.
std::function<bool(const traced_call &)> phase_call(phase at, const std::string &temp) {
    auto temp_opens = std::make_shared<int>(0);
    auto last_opened = std::make_shared<bool>(false);
    switch (at) {
    case MAKING_DIRECTORIES: return [](const traced_call &c) { return c.service == "mkdir"; };
    case STAGING:  // the big entry's temporary file opened for writing
        return [=](const traced_call &c) { return c.service == "open" && c.name == temp && ++*temp_opens == 3; };
    case DECODING: return [](const traced_call &c) { return c.service == "open" && c.name == "./SUB/BIG"; };
    case BEFORE_THE_END:  // the last destination written out
        return [=](const traced_call &c) {
            if (c.service == "open" && c.name == "./SUB/LAST") *last_opened = true;
            return *last_opened && c.service == "flush";
        };
    case FINAL_DELETIONS: return [](const traced_call &c) { return c.service == "delete"; };
    }
    return nullptr;
}

bool destination_open(const traced_call &c, const std::string &temp) {
    return c.service == "open" && c.name != temp && c.name.rfind("./G.", 0) != 0;
}

// The destinations that stand in the work directory but are not whole.
std::string part_written(const guarded_dirs &d, const signal_set &s) {
    const std::map<std::string, std::string> whole = {
        {"SUB/A", "first"}, {"SUB/BIG", s.big}, {"SUB/C", "third"}, {"SUB/LAST", "last"}};
    std::string found;
    for (const auto &[path, what] : tree_snapshot(d.work)) {
        if (what.rfind("file ", 0) != 0 || path.rfind("G.", 0) == 0) continue;
        auto it = whole.find(path);
        if (it == whole.end() || what != "file " + it->second)
            found += path + " (" + std::to_string(what.size() - 5) + " bytes) ";
    }
    return found;
}

class Signals : public GuardedTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(Signals, EndTheRunWithTheSetWholeAndTheTemporaryFileGone) {
    const SignalCase &c = GetParam();
    SKIP_ON_WINDOWS("needs POSIX signals, and a FIFO to hold the run");
    const signal_set s;
    set_description set = s.set;
    int count = write_set(d.work, "G", set);
    if (c.at == FINAL_DELETIONS) {
        // As many big files as a set may have, so that the hold falls inside
        // the deletions.
        set.entries.resize(1);
        set.cuts.assign(999, set_stream(set).size());
        count = write_set(d.work, "G", set);
    }
    auto before = big_files_in(d.work, "G");
    const std::string temp = d.tmp + "/_-_2";
    const auto deadline = std::chrono::steady_clock::now() + guarded_time_limit;

    trace_hold h;
    ASSERT_TRUE(open_trace_hold(&h, d.root + "/trace"));
    launched l = launch_guarded(d, {"G", std::to_string(count)}, {{"TORVASK_TRACE_CALLS", h.fifo}});
    bool reached = read_trace_until(&h, phase_call(c.at, temp), deadline);
    hold_trace(&h);
    bool held = reached && wait_until_asleep(l.pid, deadline);
    bool temp_there = path_exists(temp);
    send_signal(l.pid, c.sig);
    // A held signal leaves the run waiting on the trace: it ends only once
    // the test reads on.
    bool ended = wait_for_end(l.pid, std::chrono::milliseconds(c.at == FINAL_DELETIONS ? 200 : 5000));
    read_trace_to_end(&h, deadline);
    run_result r = collect_run(&l, guarded_time_limit);
    ASSERT_TRUE(reached) << "the run never reached its phase";
    EXPECT_TRUE(held) << "the run was not held at its phase";
    EXPECT_EQ(ended, c.at != FINAL_DELETIONS) << "the run ended on the signal";

    // Every destination the run opened and buffered was announced, whole.
    std::string announced;
    const std::vector<traced_call> &calls = h.calls;
    for (size_t i = 0; i + 1 < calls.size(); ++i)
        if (destination_open(calls[i], temp) && calls[i + 1].service == "setvbuf")
            announced += "Uncompressing " + calls[i].name.substr(2) + "\n";
    for (auto &ch : announced) if (ch == '/') ch = '\\';

    if (c.at == FINAL_DELETIONS) {
        EXPECT_EQ(r.status, 0) << "a signal during the final deletions waits for the end";
        EXPECT_EQ(r.out, announced + "All done!\n\n");
        EXPECT_TRUE(big_files_in(d.work, "G").empty()) << "the set is wholly deleted";
    } else {
        EXPECT_EQ(r.status, 128 + c.sig);
        EXPECT_EQ(r.out, announced);
        EXPECT_TRUE(big_files_in(d.work, "G") == before) << "the set stays whole";
        EXPECT_EQ(temp_there, c.at != MAKING_DIRECTORIES) << "the temporary file at the hold";
    }
    EXPECT_EQ(list_tree(d.tmp), std::vector<std::string>{}) << "the temporary file is deleted";
    EXPECT_EQ(list_tree(d.tmp2), std::vector<std::string>{});
    EXPECT_EQ(part_written(d, s), "") << "each destination is whole or absent";

    // The hold fell in its phase.
    size_t opened = 0, temp_opens = 0, deletions = 0;
    for (auto &call : calls) {
        opened += destination_open(call, temp);
        temp_opens += call.service == "open" && call.name == temp;
        deletions += call.service == "delete";
    }
    const std::string last = calls.empty() ? "" : calls.back().service;
    switch (c.at) {
    case MAKING_DIRECTORIES: EXPECT_EQ(temp_opens, 0u); break;
    case STAGING: EXPECT_EQ(temp_opens, 3u); EXPECT_EQ(opened, 1u); break;
    case DECODING: EXPECT_EQ(opened, 2u); EXPECT_EQ(temp_opens, 4u); break;
    case BEFORE_THE_END: EXPECT_EQ(opened, 4u); EXPECT_EQ(deletions, 0u); break;
    case FINAL_DELETIONS: EXPECT_EQ(deletions, before.size() + 1); break;
    }
    EXPECT_EQ(outside_damage(d, {"trace"}), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, Signals,
    ::testing::Values(SignalCase{"SIGINT while making directories", SIGINT, MAKING_DIRECTORIES},
                      SignalCase{"SIGINT while staging", SIGINT, STAGING},
                      SignalCase{"SIGTERM while staging", SIGTERM, STAGING},
                      SignalCase{"SIGHUP while staging", SIGHUP, STAGING},
                      SignalCase{"SIGINT while decoding", SIGINT, DECODING},
                      SignalCase{"SIGTERM while decoding", SIGTERM, DECODING},
                      SignalCase{"SIGHUP while decoding", SIGHUP, DECODING},
                      SignalCase{"SIGINT before the end", SIGINT, BEFORE_THE_END},
                      SignalCase{"SIGTERM before the end", SIGTERM, BEFORE_THE_END},
                      SignalCase{"SIGHUP before the end", SIGHUP, BEFORE_THE_END},
                      SignalCase{"SIGINT during the final deletions", SIGINT, FINAL_DELETIONS},
                      SignalCase{"SIGTERM during the final deletions", SIGTERM, FINAL_DELETIONS}),
    [](const auto &info) {
        std::string n = info.param.what;
        for (auto &ch : n) if (!isalnum((unsigned char)ch)) ch = '_';
        return n;
    });

}  // namespace

namespace {

#ifdef SIGPIPE  // which Windows has not
// "torvask S 4 | head -1": standard output's reader gone. SIGPIPE ends the
// run as SIGINT does, the working file and the destination it had begun
// deleted and the set whole; ignored,
// it changes nothing, as a console that shows nothing would.
TEST_F(GuardedTest, AClosedStandardOutputStopsTheRunAsSigintDoes) {
    SKIP_ON_WINDOWS("needs POSIX signals and pipes");
    const signal_set s;
    int count = write_set(d.work, "G", s.set);
    auto before = big_files_in(d.work, "G");
    launch_options closed;
    closed.out_unread = true;
    run_result r = run_guarded_with(d, {"G", std::to_string(count)}, {}, closed);
    EXPECT_EQ(r.status, 128 + SIGPIPE);
    EXPECT_TRUE(big_files_in(d.work, "G") == before) << "the set stays whole";
    EXPECT_EQ(list_tree(d.tmp), std::vector<std::string>{}) << "the temporary file is deleted";
    EXPECT_EQ(list_tree(d.tmp2), std::vector<std::string>{});
    EXPECT_EQ(part_written(d, s), "") << "the destination it had begun is deleted";
    EXPECT_EQ(outside_damage(d), "");

    closed.sigpipe_ignored = true;
    r = run_guarded_with(d, {"G", std::to_string(count)}, {}, closed);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(big_files_in(d.work, "G").empty()) << "the run ends done";
    EXPECT_EQ(read_file(at("SUB/BIG")), s.big);
    EXPECT_EQ(list_tree(d.tmp), std::vector<std::string>{});
}

#endif

}  // namespace
