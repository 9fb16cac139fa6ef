// Changing a set: add, delete, update and resplit through the real binary.
// Each result is the set a fresh pack of the tree it now holds makes, byte
// for byte; the entries that stay are their old compressed bytes, whatever
// options the new ones are compressed with; --dry-run changes nothing; a
// set that cannot be read whole, or a change that cannot be made, leaves
// the old set as it was.
#include <csignal>
#include <functional>
#include <regex>

#include "bigfile_fixture.h"
#include "host/host_lock.h"
#include "trace.h"
#include "trace_hold.h"

namespace {

using files = std::map<std::string, std::string>;

class ChangeSet : public BigfileTest {
protected:
    std::string out;
    void SetUp() override {
        BigfileTest::SetUp();
        out = fresh("out");
    }
    // The set NAME packed from the tree in a directory of its own, as
    // its big files' bytes.
    std::vector<std::string> packed(const files &tree, const std::vector<std::string> &empty_dirs,
                                    const std::vector<std::string> &options) {
        std::string src = fresh("src"), ref = fresh("ref");
        make_tree(src, tree, empty_dirs);
        std::vector<std::string> args = {"pack", "../ref/GAME", "../src", "-q"};
        args.insert(args.end(), options.begin(), options.end());
        run_result r = bigfile(args);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> set = read_big_files(ref, "GAME");
        remove_tree(src);
        remove_tree(ref);
        return set;
    }
    stored_set parsed(const std::vector<std::string> &set) {
        std::string stream;
        for (const std::string &part : set) stream += part;
        return parse_stream(stream);
    }
    // The entries' compressed bytes by stored path.
    std::map<std::string, std::string> entry_bytes(const std::vector<std::string> &set) {
        stored_set s = parsed(set);
        std::map<std::string, std::string> by_path;
        for (const stored_entry &e : s.entries)
            by_path[e.directory_index ? s.directories[e.directory_index - 1u] + "\\" + e.file_name : e.file_name] =
                e.data;
        return by_path;
    }
};

const files start = {{"README.TXT", prose(700)},   {"BIN.DAT", noise(900, 1)},    {"SRC/MAIN.C", prose(400)},
                     {"SRC/LIB/X.H", prose(90)},   {"SRC/LIB/Y.H", prose(120)},   {"ONLY/DEEP/F", "f"},
                     {"Z/1", std::string(1, '\0')}};

struct ChangeCase {
    const char *what;
    std::function<void(const std::string &root)> prepare;  // the host files the command reads
    std::vector<std::string> args;                        // after the command's name and NAME
    files after;                                           // the tree the set holds then
    std::vector<std::string> empty_after;
    std::string volume_after;  // the new set's big-file size
    std::string out;           // the lines of what changed, the summary's first words after
};

files with(files f, const files &added, const std::vector<std::string> &removed = {}) {
    for (const std::string &r : removed) f.erase(r);
    for (auto &[k, v] : added) f[k] = v;
    return f;
}

TEST_F(ChangeSet, EachResultIsTheSetAFreshPackOfItsTreeMakes) {
    const ChangeCase cases[] = {
        {"add a file", [](auto &r) { make_tree(r + "/in", {{"NEW.TXT", prose(300)}}); }, {"add", "../in/NEW.TXT"},
         with(start, {{"NEW.TXT", prose(300)}}), {"EMPTY"}, "600",
         "added NEW.TXT\n../out/GAME: 1 entry added, 7 kept; "},
        {"add a tree, stored by its last level, with an empty directory",
         [](auto &r) { make_tree(r + "/in", {{"DOCS/A.TXT", "a"}, {"DOCS/SUB/B.TXT", prose(800)}}, {"DOCS/VOID"}); },
         {"add", "../in/DOCS"},
         with(start, {{"DOCS/A.TXT", "a"}, {"DOCS/SUB/B.TXT", prose(800)}}), {"EMPTY", "DOCS/VOID"}, "600",
         "added DOCS\\A.TXT\nadded DOCS\\SUB\\B.TXT\n../out/GAME: 2 entries added, 7 kept; "},
        {"add replaces the entry that names the same file, in another case",
         [](auto &r) { make_tree(r + "/in", {{"SRC/main.c", "int main;\n"}}); }, {"add", "../in/SRC"},
         with(start, {{"SRC/main.c", "int main;\n"}}, {"SRC/MAIN.C"}), {"EMPTY"}, "600",
         "replaced SRC\\main.c\n../out/GAME: 1 entry replaced, 6 kept; "},
        {"add -C: a path below DIR into the directory the set lists, in the set's spelling",
         [](auto &r) { make_tree(r + "/in", {{"src/lib/Z.H", "z"}, {"NEW", "n"}}); },
         {"add", "-C", "../in", "src/lib/Z.H", "NEW"},
         with(start, {{"SRC/LIB/Z.H", "z"}, {"NEW", "n"}}), {"EMPTY"}, "600",
         "added NEW\nadded SRC\\LIB\\Z.H\n../out/GAME: 2 entries added, 7 kept; "},
        {"delete by patterns, one kept by -x, a directory left without entries",
         nullptr, {"delete", "src/lib/*", "z/1", "-x", "*Y.H"},
         with(start, {}, {"SRC/LIB/X.H", "Z/1"}), {"EMPTY"}, "600",
         "deleted SRC\\LIB\\X.H\ndeleted Z\\1\n../out/GAME: 2 entries deleted, 5 kept; "},
        {"update: a changed file replaced, a new one added, a gone one kept",
         [](auto &r) {
             make_tree(r + "/in", with(start, {{"README.TXT", prose(701)}, {"SRC/NEW.C", "new"}}, {"BIN.DAT"}),
                       {"EMPTY"});
         },
         {"update", "../in"},
         with(start, {{"README.TXT", prose(701)}, {"SRC/NEW.C", "new"}}), {"EMPTY"}, "600",
         "replaced README.TXT\nadded SRC\\NEW.C\n../out/GAME: 1 entry added, 1 replaced, 6 kept; "},
        {"update --delete: the gone ones dropped, an empty directory too",
         [](auto &r) { make_tree(r + "/in", with(start, {{"SRC/LIB/X.H", "changed"}}, {"BIN.DAT", "Z/1"})); },
         {"update", "../in", "--delete"},
         with(start, {{"SRC/LIB/X.H", "changed"}}, {"BIN.DAT", "Z/1"}), {}, "600",
         "replaced SRC\\LIB\\X.H\ndeleted BIN.DAT\ndeleted Z\\1\n../out/GAME: 1 entry replaced, 2 deleted, 4 kept; "},
        {"resplit into smaller big files", nullptr, {"resplit", "--volume-size", "100"}, start, {"EMPTY"}, "100",
         "../out/GAME: 7 entries kept; "},
        {"resplit into one big file, SIZE after NAME", nullptr, {"resplit", "1.44M"}, start, {"EMPTY"}, "1.44M",
         "../out/GAME: 7 entries kept; 1 big file (were "},
    };
    for (const ChangeCase &c : cases) {
        SCOPED_TRACE(c.what);
        remove_tree(out);
        out = fresh("out");
        std::vector<std::string> old_set = packed(start, {"EMPTY"}, {"--volume-size", "600"});
        write_big_files(out, "GAME", old_set);
        remove_tree(root + "/in");
        fresh("in");
        if (c.prepare) c.prepare(root);
        std::vector<std::string> args = {c.args[0], "../out/GAME"};
        args.insert(args.end(), c.args.begin() + 1, c.args.end());
        run_result r = bigfile(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out.substr(0, c.out.size()), c.out) << r.out;
        std::vector<std::string> now = read_big_files(out, "GAME");
        EXPECT_EQ(now, packed(c.after, c.empty_after, {"--volume-size", c.volume_after}));
        EXPECT_EQ(list_tree(out).size(), now.size()) << "nothing but the set is left";
        // What the tools read of it: torvask unpacks the tree.
        std::string unpacked = fresh("unpacked");
        write_big_files(unpacked, "GAME", now);
        EXPECT_EQ(run_binary(torvask_binary(), unpacked, {"GAME", std::to_string(now.size())}, {{"TMP", tmp}}).status, 0);
        std::string expected = fresh("expected");
        make_tree(expected, c.after, c.empty_after);
        expect_same_tree(expected, unpacked);
        remove_tree(unpacked);
        remove_tree(expected);
    }
}

TEST_F(ChangeSet, EntriesThatStayAreTheirOldCompressedBytes) {
    // The old set compressed otherwise than the new entries are: a kept
    // entry compressed again would come out otherwise.
    std::vector<std::string> old_set = packed(start, {}, {"--level", "fast", "--binary", "--dict", "1024"});
    std::map<std::string, std::string> old_bytes = entry_bytes(old_set);
    const std::vector<std::vector<std::string>> commands = {
        {"add", "../in/NEW.TXT", "--level", "best", "-j", "3"},
        {"update", "../in", "--delete", "--ascii", "-j", "1"},
        {"delete", "BIN.DAT"},
        {"resplit", "--volume-size", "64"},
    };
    for (const auto &command : commands) {
        SCOPED_TRACE(command[0]);
        remove_tree(out);
        out = fresh("out");
        write_big_files(out, "GAME", old_set);
        remove_tree(root + "/in");
        fresh("in");
        make_tree(root + "/in", with(start, {{"NEW.TXT", prose(3000)}, {"SRC/MAIN.C", prose(401)}}, {"Z/1"}));
        std::vector<std::string> args = {command[0], "../out/GAME"};
        args.insert(args.end(), command.begin() + 1, command.end());
        run_result r = bigfile(args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::map<std::string, std::string> now = entry_bytes(read_big_files(out, "GAME"));
        size_t kept = 0;
        for (auto &[path, bytes] : old_bytes) {
            bool changed = command[0] == "update" && (path == "SRC\\MAIN.C" || path == "Z\\1");
            bool gone = (command[0] == "delete" && path == "BIN.DAT") || (command[0] == "update" && path == "Z\\1");
            EXPECT_EQ(now.count(path), gone ? 0u : 1u) << path;
            if (gone || changed) continue;
            EXPECT_EQ(now[path], bytes) << path;
            ++kept;
        }
        EXPECT_GE(kept, 5u);
        // The new entries decode to their files.
        std::string unpacked = fresh("unpacked");
        run_result x = bigfile({"extract", "../out/GAME", "-C", "../unpacked", "-q"});
        EXPECT_EQ(x.status, 0) << x.err;
        if (command[0] == "add") {
            EXPECT_EQ(read_file(unpacked + "/NEW.TXT"), prose(3000));
        }
        if (command[0] == "update") {
            EXPECT_EQ(read_file(unpacked + "/SRC/MAIN.C"), prose(401));
        }
        remove_tree(unpacked);
    }
}

TEST_F(ChangeSet, DryRunTellsWhatWouldChangeAndChangesNothing) {
    std::vector<std::string> old_set = packed(start, {"EMPTY"}, {"--volume-size", "600"});
    write_big_files(out, "GAME", old_set);
    fresh("in");
    make_tree(root + "/in", with(start, {{"NEW.TXT", "n"}, {"README.TXT", "r"}}, {"BIN.DAT"}));
    struct dry_case {
        std::vector<std::string> args;
        std::string out;
    };
    const dry_case cases[] = {
        {{"add", "../out/GAME", "../in/NEW.TXT", "../in/README.TXT", "--dry-run"},
         "would add NEW.TXT\nwould replace README.TXT\n"
         "../out/GAME: 1 entry to add, 1 to replace, 6 to keep; nothing written (--dry-run)\n"},
        {{"update", "../out/GAME", "../in", "--delete", "--dry-run"},
         "would add NEW.TXT\nwould replace README.TXT\nwould delete BIN.DAT\n"
         "../out/GAME: 1 entry to add, 1 to replace, 1 to delete, 5 to keep; nothing written (--dry-run)\n"},
        {{"delete", "../out/GAME", "*.txt", "--dry-run"},
         "would delete README.TXT\n"
         "../out/GAME: 1 entry to delete, 6 to keep, in " + std::to_string(old_set.size()) +
             " big files of at most 600 bytes (were " + std::to_string(old_set.size()) +
             "); nothing written (--dry-run)\n"},
        {{"resplit", "../out/GAME", "1.44M", "--dry-run"},
         "../out/GAME: 7 entries to keep, in 1 big file of at most 1457664 bytes (were " +
             std::to_string(old_set.size()) + "); nothing written (--dry-run)\n"},
    };
    for (const dry_case &c : cases) {
        SCOPED_TRACE(c.args[0]);
        auto before = tree_snapshot(root);
        run_result r = bigfile(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(tree_snapshot(root), before);
    }
}

// The files of out/ besides the set NAME: none once a run is over, but for
// what a failed one names as left.
std::vector<std::string> others(const std::string &dir, size_t set_size) {
    std::vector<std::string> names = list_tree(dir);
    std::vector<std::string> rest;
    for (const std::string &n : names) {
        bool big_file = n.size() == 8 && n.compare(0, 5, "GAME.") == 0 && (size_t)std::stoul(n.substr(5)) < set_size;
        if (!big_file) rest.push_back(n);
    }
    return rest;
}

TEST_F(ChangeSet, AFailureAtAnyCallLeavesTheOldSetOrTheNewOneWhole) {
    // Every call of a good run failed in turn (the host layer's switch):
    // the read of the old set, the comparison of its entries with their
    // files, the compression of a file and the copy of the others, the
    // writing and the swap. With workers the calls are numbered as they
    // come, so the call named is that of the good run, and the one failed
    // may be another: whichever it is, one set stands whole.
    std::vector<std::string> old_set = packed(start, {"EMPTY"}, {"--volume-size", "1000"});
    struct fault_case {
        const char *what;
        std::vector<std::string> args;
        files in;
    };
    const files updated = with(start, {{"README.TXT", prose(701)}, {"NEW.TXT", prose(2000)}});
    const fault_case cases[] = {
        {"add", {"add", "../out/GAME", "../in/NEW.TXT", "-j", "1"}, {{"NEW.TXT", prose(2000)}}},
        {"update", {"update", "../out/GAME", "../in", "-j", "1"}, updated},
        {"update with workers", {"update", "../out/GAME", "../in", "-j", "4"}, updated},
    };
    for (const fault_case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_tree(root + "/in");
        make_tree(fresh("in"), c.in);
        const std::vector<std::string> &args = c.args;
        remove_tree(out);
        out = fresh("out");
        write_big_files(out, "GAME", old_set);
        std::string trace = root + "/trace";
        ASSERT_EQ(bigfile(args, {{"TORVASK_TRACE_CALLS", trace}}).status, 0);
        std::vector<std::string> new_set = read_big_files(out, "GAME");
        ASSERT_NE(new_set, old_set);
        std::vector<traced_call> calls = read_trace(trace);
        unlink(trace.c_str());
        ASSERT_GT(calls.size(), 100u);
        size_t failed_runs = 0;
        for (const traced_call &call : calls) {
            // The look for big files past a gap finds none, call after call.
            std::smatch past;
            static const std::regex probe(R"(GAME\.(\d{3})$)");
            if (call.service == "exists" && std::regex_search(call.name, past, probe) &&
                (size_t)std::stoul(past[1]) > old_set.size())
                continue;
            SCOPED_TRACE("failing call " + std::to_string(call.number) + " " + call.service + " " + call.name);
            remove_tree(out);
            out = fresh("out");
            write_big_files(out, "GAME", old_set);
            run_result r = bigfile(args, {{"TORVASK_FAIL_CALL", std::to_string(call.number)}});
            ASSERT_TRUE(r.status == 0 || r.status == 1) << r.status;
            std::vector<std::string> now = read_big_files(out, "GAME");
            bool is_old = now == old_set, is_new = now == new_set;
            EXPECT_TRUE(is_old || is_new) << "a set of old and new big files\n" << r.out << r.err;
            if (r.status == 1) {
                ++failed_runs;
                EXPECT_NE(r.err, "") << "a failure says why";
            }
            if (is_old) {
                EXPECT_EQ(r.status, 1) << "the old set stands: the run did not do what it said";
                EXPECT_EQ(others(out, now.size()), std::vector<std::string>{}) << "nothing of the run is left";
            } else {
                // Past the swap: what could not be removed is named.
                for (const std::string &left : others(out, now.size()))
                    EXPECT_NE(r.err.find(left.substr(left.find_last_of('/') + 1).substr(0, 9)), std::string::npos)
                        << left << " is left unnamed: " << r.err;
            }
        }
        EXPECT_GT(failed_runs, 50u);
    }
}

TEST_F(ChangeSet, UpdateIsTheSameForEveryJobCount) {
    // More entries than a worker takes at once, in several directories:
    // the comparisons run out of order and are taken back in order.
    files tree;
    for (int i = 0; i < 60; ++i)
        tree["D" + std::to_string(i % 3) + "/F" + std::to_string(i)] = i % 2 ? prose(300 + i * 7) : noise(200 + i, i);
    std::vector<std::string> old_set = packed(tree, {}, {});
    ASSERT_EQ(old_set.size(), 1u);
    files now = tree;
    for (int i = 0; i < 60; i += 9) now["D" + std::to_string(i % 3) + "/F" + std::to_string(i)] += "changed";
    for (int i = 5; i < 60; i += 13) now.erase("D" + std::to_string(i % 3) + "/F" + std::to_string(i));
    now["D1/NEW"] = prose(50);
    now["NEW/N"] = "n";
    files dropped = now;  // without the gone ones, which update keeps
    for (int i = 5; i < 60; i += 13) now["D" + std::to_string(i % 3) + "/F" + std::to_string(i)] = tree.at("D" + std::to_string(i % 3) + "/F" + std::to_string(i));
    // Entry D1/F40 of the old set decoded as no stream: its file is the same.
    auto undecodable = [](std::vector<std::string> *set) {
        stored_set s = parse_stream((*set)[0]);
        for (const stored_entry &e : s.entries)
            if (e.file_name == "F40") (*set)[0][e.fields_end] = 9;  // no coding
    };
    struct job_case {
        const char *what;
        std::vector<std::string> args;
        std::function<void(std::vector<std::string> *)> damage;
        std::map<std::string, std::string> env;
        int status;
        std::string lines;  // the first lines of what it tells
        const files *after;  // the tree the set holds then; null: the old set stands
    };
    const std::string replaced = "replaced D0\\F0\nreplaced D0\\F27\nreplaced D0\\F36\nreplaced D0\\F45\n"
                                 "replaced D0\\F54\nreplaced D0\\F9\n";
    const std::string added = "added D1\\NEW\nadded NEW\\N\n";
    const job_case cases[] = {
        {"changed, unchanged, new and gone files", {}, nullptr, {}, 0,
         replaced + added + "../out/GAME: 2 entries added, 6 replaced, 54 kept; ", &now},
        {"--delete drops the gone ones", {"--delete"}, nullptr, {}, 0,
         replaced + added + "deleted D0\\F18\ndeleted D0\\F57\ndeleted D1\\F31\ndeleted D2\\F44\ndeleted D2\\F5\n"
         "../out/GAME: 2 entries added, 6 replaced, 5 deleted, 49 kept; ", &dropped},
        {"an entry that does not decode is replaced by its file", {}, undecodable, {}, 0,
         replaced + "replaced D1\\F40\n" + added + "../out/GAME: 2 entries added, 7 replaced, 53 kept; ", &now},
        {"a file that cannot be opened ends the run, nothing written", {}, nullptr,
         {{"TORVASK_FAIL_NAME", "open:/D1/F40:2"}}, 1, "", nullptr},
    };
    for (const job_case &c : cases) {
        SCOPED_TRACE(c.what);
        run_result first;
        std::vector<std::string> first_set;
        for (const char *jobs : {"1", "4"}) {
            SCOPED_TRACE(std::string("-j ") + jobs);
            remove_tree(out);
            out = fresh("out");
            std::vector<std::string> old = old_set;
            if (c.damage) c.damage(&old);
            write_big_files(out, "GAME", old);
            remove_tree(root + "/in");
            make_tree(fresh("in"), dropped);
            std::vector<std::string> args = {"update", "../out/GAME", "../in", "-j", jobs};
            args.insert(args.end(), c.args.begin(), c.args.end());
            run_result r = bigfile(args, c.env);
            std::vector<std::string> set = read_big_files(out, "GAME");
            EXPECT_EQ(r.status, c.status) << r.err;
            EXPECT_EQ(r.out.substr(0, c.lines.size()), c.lines) << r.out;
            EXPECT_EQ(list_tree(out).size(), set.size()) << "nothing but the set is left";
            if (c.after) {
                EXPECT_EQ(set, packed(*c.after, {}, {}));
            } else {
                EXPECT_EQ(set, old);
            }
            if (first_set.empty()) {
                first = r;
                first_set = set;
                continue;
            }
            EXPECT_EQ(r.out, first.out);
            EXPECT_EQ(r.err, first.err);
            EXPECT_EQ(set, first_set);
        }
        if (c.status) {
            EXPECT_EQ(first.err, "bigfile: cannot read file ../in/D1/F40: Input/output error; nothing written\n");
        }
    }
}

enum change_phase { READING, COMPARING, WRITING, RENAMING };

TEST_F(ChangeSet, ASignalMidChangeFindsOneSetWhole) {
    SKIP_ON_WINDOWS("needs POSIX signals, and a FIFO to hold the run");
    // Many big files of a long name: each phase is far longer in trace
    // lines than a held run goes on past the call it is held after.
    std::string deep = "out/" + std::string(200, 'o');
    ASSERT_EQ(make_directory(root + "/" + deep, 0755), 0);
    std::vector<std::string> old_set = packed({{"A", noise(20000, 5)}, {"B", prose(3000)}}, {}, {"--volume-size", "100"});
    ASSERT_GT(old_set.size(), 150u);
    fresh("in");
    make_tree(root + "/in", {{"C", noise(3000, 6)}});
    // A differs in its last byte: its comparison reads every big file.
    std::string changed = noise(20000, 5);
    changed.back() ^= 1;
    make_tree(fresh("tree"), {{"A", changed}, {"B", prose(3000)}});
    const std::vector<std::string> add = {"add", "../" + deep + "/GAME", "../in/C", "-j", "1"};
    const std::vector<std::string> update = {"update", "../" + deep + "/GAME", "../tree", "-j", "4"};
    struct signal_case {
        const char *what;
        int sig;
        change_phase at;
        const std::vector<std::string> &args;
    };
    const signal_case cases[] = {
        {"SIGINT while the old set is read", SIGINT, READING, add},
        {"SIGTERM while update's workers compare the entries with the files", SIGTERM, COMPARING, update},
        {"SIGTERM while the new set is written", SIGTERM, WRITING, add},
        {"SIGHUP while the new set is written", SIGHUP, WRITING, add},
        {"SIGINT while the new big files are renamed in", SIGINT, RENAMING, add},
        {"SIGTERM while the new big files are renamed in", SIGTERM, RENAMING, add},
    };
    // The new sets, from runs let be.
    std::map<const std::vector<std::string> *, std::vector<std::string>> new_set;
    for (const std::vector<std::string> *args : {&add, &update}) {
        remove_tree(root + "/" + deep);
        ASSERT_EQ(make_directory(root + "/" + deep, 0755), 0);
        write_big_files(root + "/" + deep, "GAME", old_set);
        ASSERT_EQ(bigfile(*args).status, 0);
        new_set[args] = read_big_files(root + "/" + deep, "GAME");
    }
    for (const signal_case &c : cases) {
        SCOPED_TRACE(c.what);
        remove_tree(root + "/" + deep);
        ASSERT_EQ(make_directory(root + "/" + deep, 0755), 0);
        write_big_files(root + "/" + deep, "GAME", old_set);
        unlink((root + "/trace").c_str());
        int opens_of_a = 0;  // the walk's, then the comparison's
        const std::function<bool(const traced_call &)> phase_call[] = {
            [](const traced_call &t) { return t.service == "read"; },
            [&](const traced_call &t) {
                return t.service == "open" && t.name == "../tree/A" && ++opens_of_a == 2;
            },
            [](const traced_call &t) { return t.service == "open" && t.name.find("/.bigfile-") != std::string::npos; },
            [](const traced_call &t) { return t.service == "rename"; },
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        trace_hold h;
        ASSERT_TRUE(open_trace_hold(&h, root + "/trace"));
        launched l = launch_binary(bigfile_binary(), work, c.args, {{"TMP", tmp}, {"TORVASK_TRACE_CALLS", h.fifo}});
        bool reached = read_trace_until(&h, phase_call[c.at], deadline);
        hold_trace(&h);
        bool held = reached && wait_until_asleep(l.pid, deadline);
        send_signal(l.pid, c.sig);
        // A signal held off leaves the run waiting on its trace; one that is
        // not ends it at once.
        bool ended = wait_for_end(l.pid, std::chrono::milliseconds(c.at == RENAMING ? 200 : 5000));
        read_trace_to_end(&h, deadline);
        run_result r = collect_run(&l, std::chrono::seconds(60));
        ASSERT_TRUE(held) << "the run was not held at its phase";
        EXPECT_EQ(ended, c.at != RENAMING) << "the run ended on the signal";
        EXPECT_EQ(r.status, 128 + c.sig);
        std::vector<std::string> now = read_big_files(root + "/" + deep, "GAME");
        EXPECT_TRUE(c.at == RENAMING ? now == new_set[&c.args] : now == old_set);
        EXPECT_EQ(list_tree(root + "/" + deep).size(), now.size()) << "nothing of the run is left";
    }
}

TEST_F(ChangeSet, ARunKilledOutrightHoldsNoLaterRunOff) {
    SKIP_ON_WINDOWS("needs a FIFO to hold the run");
    // Killed while it writes the new set, a run leaves its lock files, its
    // temporaries and the old set whole. The locks went with the process:
    // the next run of the same change is neither refused nor told of
    // another, makes what a run let be makes, and leaves nothing of either.
    // Many big files of a long name: the run writes far more trace than
    // the held FIFO takes after the call it is held at.
    const std::string deep = root + "/out/" + std::string(200, 'o'), set = "../out/" + std::string(200, 'o') + "/GAME";
    std::vector<std::string> old_set = packed({{"A", noise(20000, 5)}, {"SRC/B", prose(3000)}}, {}, {"--volume-size", "100"});
    ASSERT_GT(old_set.size(), 150u);
    fresh("in");
    make_tree(root + "/in", {{"C", noise(15000, 6)}, {"D", prose(2000)}});
    const std::vector<std::string> changes[] = {
        {"pack", set, "../in", "--force", "--volume-size", "100", "-j", "1"},
        {"add", set, "../in/C", "-j", "1"},
        {"delete", set, "SRC"},
        {"update", set, "../in", "-j", "1"},
        {"resplit", set, "120"},
    };
    const auto writing = [](const traced_call &c) {
        return c.service == "open" && c.name.find("/.bigfile-") != std::string::npos;
    };
    const auto fresh_old_set = [&] {
        remove_tree(root + "/out");
        fresh("out");
        ASSERT_EQ(make_directory(deep, 0755), 0);
        write_big_files(deep, "GAME", old_set);
    };
    for (const std::vector<std::string> &args : changes) {
        SCOPED_TRACE(args[0]);
        fresh_old_set();
        ASSERT_EQ(bigfile(args).status, 0);
        const std::vector<std::string> new_set = read_big_files(deep, "GAME");
        fresh_old_set();

        unlink((root + "/trace").c_str());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        trace_hold h;
        ASSERT_TRUE(open_trace_hold(&h, root + "/trace"));
        launched l = launch_binary(bigfile_binary(), work, args, {{"TMP", tmp}, {"TORVASK_TRACE_CALLS", h.fifo}});
        bool reached = read_trace_until(&h, writing, deadline);
        hold_trace(&h);
        bool held = reached && wait_until_asleep(l.pid, deadline);
        send_signal(l.pid, SIGKILL);
        wait_for_end(l.pid, std::chrono::milliseconds(5000));
        read_trace_to_end(&h, deadline);
        run_result killed = collect_run(&l, std::chrono::seconds(60));
        ASSERT_TRUE(held) << "the run was not held while it wrote";
        EXPECT_EQ(killed.status, 128 + SIGKILL);
        EXPECT_EQ(read_big_files(deep, "GAME"), old_set);
        EXPECT_TRUE(path_exists(deep + "/.bigfile-GAME.lock")) << "the killed run left its lock file";

        run_result next = bigfile(args);
        EXPECT_EQ(next.status, 0);
        EXPECT_EQ(next.err, "");
        std::vector<std::string> now = read_big_files(deep, "GAME");
        EXPECT_TRUE(now == new_set) << "not the set a run let be makes";
        EXPECT_EQ(list_tree(deep).size(), now.size()) << "nothing of either run is left";
    }
}

TEST_F(ChangeSet, ASwapKilledMidwayIsToldWithWhatIsKeptAsideAndHowToPutTheOldSetBack) {
    // What a replacement killed inside its swap leaves, made here as the
    // swap makes it: every old big file below the new count linked aside,
    // the new set written as temporaries, the first of them renamed over
    // their names. The old set has more big files than the new one, so its
    // last ones stay at their names.
    const std::vector<std::string> old_set = packed(start, {}, {"--volume-size", "100"});
    const std::vector<std::string> new_set = packed(with(start, {}, {"BIN.DAT", "README.TXT"}), {}, {"--volume-size", "100"});
    ASSERT_GT(new_set.size(), 2u);
    ASSERT_GT(old_set.size(), new_set.size());
    const std::string run = "/.bigfile-4242-";
    const auto aside = [&](size_t i) { return out + run + "old-" + big_file("", i).substr(1) + ".tmp"; };
    const auto shown_aside = [&](size_t i) { return "../out" + aside(i).substr(out.size()); };
    const auto make_state = [&](size_t renamed, bool temporaries_gone) {
        remove_tree(out);
        out = fresh("out");
        write_big_files(out, "GAME", old_set);
        for (size_t i = 0; i < new_set.size(); ++i) {
            ASSERT_EQ(make_hard_link(out + "/" + big_file("GAME", i), aside(i)), 0);
            std::string temporary = out + run + big_file("", i).substr(1) + ".tmp";
            write_file(temporary, new_set[i]);
            if (i < renamed) std::filesystem::rename(to_path(temporary), to_path(out + "/" + big_file("GAME", i)));
            else if (temporaries_gone) unlink(temporary.c_str());
        }
    };
    std::string kept = "bigfile: warning: a run kept the old big files of a set it replaced in ../out aside, and they "
                       "are still there: ";
    for (size_t i = 0; i < new_set.size(); ++i) kept += (i ? ", " : "") + shown_aside(i);
    kept += "\n";
    const std::string last = "../out/" + big_file("GAME", new_set.size() - 1);
    const struct {
        const char *what;
        size_t renamed;
        bool temporaries_gone;
        std::string told;  // after `kept`
    } states[] = {
        {"killed before any rename", 0, false,
         "bigfile: warning: ../out/GAME is the old set as it was: they are other names (hard links) of ../out/GAME.000 "
         "to " + last + ", to delete once no run is at work in ../out\n"},
        {"killed after the first rename", 1, false,
         "bigfile: warning: ../out/GAME is part new, part old (that run was killed while it replaced it, or is at "
         "work): ../out/GAME.000 is new, the rest old. Renaming " + shown_aside(0) + " to ../out/GAME.000 puts the old "
         "set back; the others are other names (hard links) of ../out/GAME.001 to " + last +
         ", to delete once no run is at work in ../out\n"},
        // A later pack removed the temporaries: how far the swap went is not
        // known for sure any more.
        {"every new big file renamed, the temporaries gone", new_set.size(), true,
         "bigfile: warning: if that run was killed while it replaced ../out/GAME, ../out/GAME may be part new, part "
         "old, and these the only copies of its old big files: keep them (`bigfile test ../out/GAME` tells whether "
         "the set reads whole); renaming each to ../out/GAME.NNN (NNN as in its name) puts the old big files of those "
         "numbers back\n"},
    };
    const std::vector<std::string> commands[] = {
        {"list", "../out/GAME"},
        {"test", "../out/GAME", "-q"},  // told even so: they may be the only copies
        {"extract", "../out/GAME", "-C", "../x"},
        {"delete", "../out/GAME", "Z", "-q"},
        {"resplit", "../out/GAME", "900"},
    };
    for (const auto &state : states) {
        SCOPED_TRACE(state.what);
        for (const std::vector<std::string> &args : commands) {
            SCOPED_TRACE(args[0]);
            make_state(state.renamed, state.temporaries_gone);
            auto before = tree_snapshot(out);
            run_result r = bigfile(args);
            EXPECT_EQ(r.err.substr(0, kept.size() + state.told.size()), kept + state.told);
            // Told once, whatever the command reads and locks.
            EXPECT_EQ(r.err.find(kept, 1), std::string::npos) << r.err;
            bool mixed = state.renamed > 0, changes = args[0] == "delete" || args[0] == "resplit";
            // A change removes the killed run's temporaries, as any run's
            // whose lock is free; the rest is left as it was.
            if (changes)
                for (size_t i = 0; i < new_set.size(); ++i) before.erase(run.substr(1) + big_file("", i).substr(1) + ".tmp");
            if (mixed || !changes) {
                EXPECT_EQ(tree_snapshot(out), before);
            }
            if (mixed && changes) {
                EXPECT_EQ(r.status, 1);
                EXPECT_NE(r.err.find("cannot be read whole, so it is not changed"), std::string::npos) << r.err;
            }
            remove_tree(root + "/x");
        }
    }
    // Done as told, the renames give the old set back, and nothing is told
    // any more.
    make_state(1, false);
    std::filesystem::rename(to_path(aside(0)), to_path(out + "/GAME.000"));
    for (size_t i = 1; i < new_set.size(); ++i) unlink(aside(i).c_str());
    EXPECT_TRUE(read_big_files(out, "GAME") == old_set);
    run_result r = bigfile({"test", "../out/GAME"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
}

TEST_F(ChangeSet, WhatCannotBeChangedIsRefusedAndTheSetLeftAsItWas) {
    std::vector<std::string> old_set = packed(start, {"EMPTY"}, {"--volume-size", "600"});
    fresh("in");
    make_tree(root + "/in",
              {{"a/README.TXT", "one"},
               {"b/readme.txt", "two"},
               {"NEW", "n"},
               {"long/LONGFILENAME.TXT", "l"},
               {"clash/README.TXT/X", "x"},
               {"clash/src", "s"},
               {"clash/ONLY", "o"},
               {"clash/EMPTY", "e"},
               {"upd/BIN.DAT/K", "k"}});
    struct refusal {
        const char *what;
        std::vector<std::string> args;
        int status;
        std::string err;  // its first line, or all of it
        std::function<void()> damage = nullptr;
        std::map<std::string, std::string> env = {};
    };
    const refusal cases[] = {
        {"two paths that would be one entry", {"add", "../out/GAME", "../in/a/README.TXT", "../in/b/readme.txt"}, 1,
         "bigfile: names differ only in case: ../in/a/README.TXT and ../in/b/readme.txt\n"
         "bigfile: add stopped: 1 problem in the tree, nothing written (--skip-unstorable leaves out what cannot "
         "be stored)\n"},
        {"a path that is not there", {"add", "../out/GAME", "../in/NONE"}, 1,
         "bigfile: cannot add ../in/NONE: No such file or directory\n"},
        {"one of the set's own big files", {"add", "../out/GAME", "../out/GAME.001"}, 1,
         "bigfile: one of the set's own files: ../out/GAME.001\n"
         "bigfile: add stopped: 1 problem in the tree, nothing written\n"},
        {"update from a directory that is not there", {"update", "../out/GAME", "../in/NONE"}, 1,
         "bigfile: cannot update from ../in/NONE: No such file or directory\n"},
        {"update from a file", {"update", "../out/GAME", "../in/NEW"}, 1,
         "bigfile: cannot update from ../in/NEW: Not a directory\n"},
        // Update takes no --dos-names=shorten, so it is not offered.
        {"update from a tree with a name too long", {"update", "../out/GAME", "../in/long", "--dos-names"}, 1,
         "bigfile: file name longer than 12 characters: ../in/long/LONGFILENAME.TXT\n"
         "bigfile: update stopped: 1 problem in the tree, nothing written (--skip-unstorable leaves out what cannot "
         "be stored)\n"},
        // No tree holds a file and a directory of one name: extract and
        // torvask would write one of them alone.
        {"a directory added at a file's name", {"add", "../out/GAME", "../in/clash/README.TXT"}, 1,
         "bigfile: README.TXT would be both a file and a directory in the set; nothing written\n"},
        {"a file added at a directory's name, in another case", {"add", "../out/GAME", "-C", "../in/clash", "src"},
         1, "bigfile: src would be both a file and a directory in the set; nothing written\n"},
        {"a file added at the name of a directory that holds only a directory",
         {"add", "../out/GAME", "-C", "../in/clash", "ONLY"}, 1,
         "bigfile: ONLY would be both a file and a directory in the set; nothing written\n"},
        {"a file added at an empty directory's name", {"add", "../out/GAME", "-C", "../in/clash", "EMPTY"}, 1,
         "bigfile: EMPTY would be both a file and a directory in the set; nothing written\n"},
        {"update from a tree where a file is now a directory", {"update", "../out/GAME", "../in/upd"}, 1,
         "bigfile: BIN.DAT would be both a file and a directory in the set; nothing written\n"},
        {"a pattern that matches nothing", {"delete", "../out/GAME", "NOTHING*"}, 1,
         "bigfile: no entry matches NOTHING*\n"},
        {"update of a set that is not there", {"update", "../out/NONE", "../in"}, 1,
         "bigfile: no big file ../out/NONE.000: No such file or directory\n"},
        // Looked at twice: at the second the files would be stored below a
        // level of DIR's name.
        {"update from a DIR that cannot be looked at", {"update", "../out/GAME", "../in"}, 1,
         "bigfile: cannot update from ../in: Input/output error\n", nullptr, {{"TORVASK_FAIL_NAME", "stat:../in"}}},
        {"update from a DIR that cannot be looked at the second time", {"update", "../out/GAME", "../in"}, 1,
         "bigfile: cannot update ../in: Input/output error\n", nullptr, {{"TORVASK_FAIL_NAME", "stat:../in:2"}}},
        {"a set whose last big file is cut short", {"resplit", "../out/GAME", "1.44M"}, 1,
         "bigfile: ../out/GAME cannot be read whole, so it is not changed: "
         "data runs past the end of the last big file, ../out/GAME.00", [&] {
             std::string last = out + "/GAME.00" + std::to_string(old_set.size() - 1);
             write_file(last, read_file(last).substr(0, 3));
         }},
        {"resplit without a size", {"resplit", "../out/GAME"}, 2, "bigfile: resplit needs --volume-size SIZE\n"},
        {"a base name DOS cannot hold", {"add", "../out/TOOLONGNAME", "../in/NEW"}, 2,
         "bigfile: the base name of NAME must have 1 to 8 characters\n"},
    };
    for (const refusal &c : cases) {
        SCOPED_TRACE(c.what);
        remove_tree(out);
        out = fresh("out");
        write_big_files(out, "GAME", old_set);
        if (c.damage) c.damage();
        auto before = tree_snapshot(root);
        run_result r = bigfile(c.args, c.env);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
        EXPECT_EQ(tree_snapshot(root), before);
    }
}

TEST_F(ChangeSet, OneRunAtATimeChangesASet) {
    // A pack or a change of the set holds its lock (here this process does).
    std::vector<std::string> old_set = packed(start, {}, {});
    write_big_files(out, "GAME", old_set);
    host_lock *held = nullptr;
    ASSERT_EQ(host_take_lock((out + "/.bigfile-GAME.lock").c_str(), false, &held), HOST_LOCK_TAKEN);
    run_result r = bigfile({"delete", "../out/GAME", "BIN.DAT"});
    host_drop_lock(held);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "bigfile: another run is packing or changing GAME in ../out\n");
    EXPECT_EQ(read_big_files(out, "GAME"), old_set);
    // Let go, it runs.
    EXPECT_EQ(bigfile({"delete", "../out/GAME", "BIN.DAT", "-q"}).status, 0);
    EXPECT_EQ(entry_bytes(read_big_files(out, "GAME")).count("BIN.DAT"), 0u);
}

}  // namespace

// A set made elsewhere that already holds a file and a directory of one
// name is the old set's own: a change that adds no new one leaves both as
// they were, rather than refuse the whole set.
TEST_F(ChangeSet, AClashTheOldSetHoldsIsKeptAsItWas) {
    set_description old;
    old.directories = {"A"};
    old.entries = {{0, "A", literal_stream("file"), -1}, {1, "X", literal_stream("below"), -1},
                   {0, "B", literal_stream("b"), -1}};
    make_tree(fresh("in"), {{"NEW", "n"}});
    const std::vector<std::vector<std::string>> changes = {
        {"resplit", "../out/GAME", "300k"}, {"delete", "../out/GAME", "B"}, {"add", "../out/GAME", "../in/NEW"}};
    for (const std::vector<std::string> &args : changes) {
        SCOPED_TRACE(args[0]);
        remove_tree(out);
        out = fresh("out");
        write_set(out, "GAME", old);
        run_result r = bigfile(args);
        EXPECT_EQ(r.status, 0) << r.err;
        std::map<std::string, std::string> after = entry_bytes(read_big_files(out, "GAME"));
        EXPECT_EQ(after.at("A"), old.entries[0].data);
        EXPECT_EQ(after.at("A\\X"), old.entries[1].data);
    }
}
