// Changing a set: add, delete, update and resplit through the real binary.
// Each result is the set a fresh pack of the tree it now holds makes, byte
// for byte; the entries that stay are their old compressed bytes, whatever
// options the new ones are compressed with; --dry-run changes nothing; a
// set that cannot be read whole, or a change that cannot be made, leaves
// the old set as it was.
#include <csignal>
#include <functional>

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

}  // namespace
