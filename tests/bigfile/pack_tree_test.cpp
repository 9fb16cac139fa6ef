// What pack makes of a prepared tree: names that a DOS directory cannot
// tell apart are all listed and refused, a file swapped or rewritten in
// place after the walk is refused, the set being written is never packed into itself, and a base
// name DOS cannot hold is refused. Each row checks the status, every line
// on standard error, the set written (or the old one byte for byte), and
// that nothing else changed.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "bigfile_fixture.h"
#include "trace_hold.h"

namespace {


// A tree of many small files before B, so that a run held once the walk is
// over is held long before it opens B again.
std::map<std::string, std::string> many_then_b() {
    std::map<std::string, std::string> files;
    for (int i = 0; i < 300; ++i) {
        char name[8];
        snprintf(name, sizeof name, "A%03d", i);
        files[name] = name;
    }
    files["B"] = std::string(100, 'b');
    return files;
}

std::string bad_base(const std::string &why) {
    return "bigfile: the base name of NAME must not hold " + why + "\nTry \"bigfile pack --help\".\n";
}

const auto a_file = [](const std::string &r) { make_tree(r + "/tree", {{"A", "a"}}); };

struct TreeCase {
    const char *what;
    std::function<void(const std::string &root)> prepare;  // tree/, out/ (which holds the old set OLD)
    std::vector<std::string> args;  // after "pack"
    std::function<void(const std::string &root)> after_walk;  // done while the run is held
    int status;
    std::string err;  // the whole of standard error
    // Where a new set is written (below the root) and its entries as
    // "directory index:name"; none for a refusal.
    std::string set_dir = {}, set_name = {};
    std::vector<std::string> entries = {};
};

void swap_b(const std::string &root, const std::function<void(const std::string &b)> &make) {
    std::string b = root + "/tree/B";
    ASSERT_EQ(unlink(b.c_str()), 0);
    make(b);
}

const TreeCase tree_cases[] = {
    {"files a.txt and A.TXT",
     [](auto &r) { make_tree(r + "/tree", {{"a.txt", "one"}, {"A.TXT", "two"}}); },
     {"../out/OLD", "../tree", "--force"}, nullptr, 1,
     "bigfile: names differ only in case: ../tree/A.TXT and ../tree/a.txt\n"
     "bigfile: pack stopped: 1 problem in the tree, nothing written (--skip-unstorable leaves out what cannot be stored)\n"},
    {"directories Data and DATA",
     [](auto &r) { make_tree(r + "/tree", {{"Data/f", "one"}, {"DATA/g", "two"}}); },
     {"../out/OLD", "../tree", "--force"}, nullptr, 1,
     "bigfile: names differ only in case: ../tree/DATA and ../tree/Data\n"
     "bigfile: pack stopped: 1 problem in the tree, nothing written (--skip-unstorable leaves out what cannot be stored)\n"},
    {"a file X beside a directory x",
     [](auto &r) { make_tree(r + "/tree", {{"X", "one"}, {"x/y", "two"}}); },
     {"../out/OLD", "../tree", "--force"}, nullptr, 1,
     "bigfile: names differ only in case: ../tree/X and ../tree/x\n"
     "bigfile: pack stopped: 1 problem in the tree, nothing written (--skip-unstorable leaves out what cannot be stored)\n"},
    {"every collision of the tree at once",
     [](auto &r) {
         make_tree(r + "/tree", {{"a.txt", "1"}, {"A.TXT", "2"}, {"A.txt", "3"}, {"Data/f", "4"}, {"Data/F", "5"},
                                 {"DATA/g", "6"}, {"ok", "7"}, {"sub/deep/Q", "8"}, {"sub/deep/q/r", "9"}});
     },
     {"../out/OLD", "../tree", "--force"}, nullptr, 1,
     "bigfile: names differ only in case: ../tree/A.TXT and ../tree/A.txt\n"
     "bigfile: names differ only in case: ../tree/A.TXT and ../tree/a.txt\n"
     "bigfile: names differ only in case: ../tree/DATA and ../tree/Data\n"
     "bigfile: names differ only in case: ../tree/Data/F and ../tree/Data/f\n"
     "bigfile: names differ only in case: ../tree/sub/deep/Q and ../tree/sub/deep/q\n"
     "bigfile: pack stopped: 5 problems in the tree, nothing written (--skip-unstorable leaves out what cannot be stored)\n"},
    // One file only where the code page's letters fold in a name (Windows);
    // here two, as extract writes them: both stored, by the one key.
    {"files \xC3\xA4.TXT and \xC3\x84.TXT",
     [](auto &r) { make_tree(r + "/tree", {{"\xC3\xA4.TXT", "one"}, {"\xC3\x84.TXT", "two"}}); },
     {"../out/NEW", "../tree"}, nullptr, 0, "", "out", "NEW", {"0:\x8E.TXT", "0:\x84.TXT"}},
    {"a collision and then a symlink",
     [](auto &r) {
         make_tree(r + "/tree", {{"a", "1"}, {"A", "2"}, {"z/f", "3"}});
         ASSERT_EQ(make_symlink("f", (r + "/tree/z/link")), 0);
     },
     {"../out/OLD", "../tree", "--force"}, nullptr, 1,
     "bigfile: names differ only in case: ../tree/A and ../tree/a\n"
     "bigfile: symlink in the tree: ../tree/z/link (pack stopped; leave it out with --exclude)\n"
     "bigfile: pack stopped: 2 problems in the tree, nothing written (--skip-unstorable leaves out what cannot be stored)\n"},
    {"B swapped for a link to the password file after the walk",
     [](auto &r) { make_tree(r + "/tree", many_then_b()); }, {"../out/OLD", "../tree", "--force"},
     [](auto &r) { swap_b(r, [](auto &b) { ASSERT_EQ(make_symlink("/etc/passwd", b), 0); }); }, 1,
     "bigfile: ../tree/B changed while it was packed; nothing written\n"},
    {"B swapped for a FIFO after the walk",
     [](auto &r) { make_tree(r + "/tree", many_then_b()); }, {"../out/OLD", "../tree", "--force"},
     [](auto &r) { swap_b(r, [](auto &b) { ASSERT_EQ(make_fifo(b), 0); }); }, 1,
     "bigfile: ../tree/B changed while it was packed; nothing written\n"},
    {"B swapped for another file of its size after the walk",
     [](auto &r) { make_tree(r + "/tree", many_then_b()); }, {"../out/OLD", "../tree", "--force"},
     [](auto &r) {
         // Made before the old one goes, so it cannot take the old one's inode.
         write_file(r + "/tree/B.new", std::string(100, 'c'));
         ASSERT_EQ(rename((r + "/tree/B.new").c_str(), (r + "/tree/B").c_str()), 0);
     },
     1,
     "bigfile: ../tree/B changed while it was packed; nothing written\n"},
    {"B grown in place after the walk",
     [](auto &r) { make_tree(r + "/tree", many_then_b()); }, {"../out/OLD", "../tree", "--force"},
     [](auto &r) {
         FILE *f = fopen((r + "/tree/B").c_str(), "ab");
         ASSERT_NE(f, nullptr);
         fputs("more", f);
         fclose(f);
     },
     1, "bigfile: ../tree/B changed while it was packed; nothing written\n"},
    {"B grown after the walk, in a tree whose path retitles the terminal",
     [](auto &r) {
         ASSERT_EQ(make_directory(r + "/tree/\x1B]0;OWNED\x07", 0755), 0);
         make_tree(r + "/tree/\x1B]0;OWNED\x07", many_then_b());
     },
     {"../out/OLD", "../tree/\x1B]0;OWNED\x07", "--force"},
     [](auto &r) { write_file(r + "/tree/\x1B]0;OWNED\x07/B", std::string(101, 'b')); }, 1,
     "bigfile: ../tree/\\x1B]0;OWNED\\x07/B changed while it was packed; nothing written\n"},
    {"B rewritten in place to its own size after the walk",
     [](auto &r) { make_tree(r + "/tree", many_then_b()); }, {"../out/OLD", "../tree", "--force"},
     [](auto &r) {
         // Its modification time set apart too, so that the change shows on
         // a clock of any grain.
         FILE *f = fopen((r + "/tree/B").c_str(), "r+b");
         ASSERT_NE(f, nullptr);
         fputs("rewritten", f);
         fclose(f);
         std::filesystem::path b = r + "/tree/B";
         std::filesystem::last_write_time(b, std::filesystem::last_write_time(b) - std::chrono::hours(24));
     },
     1, "bigfile: ../tree/B changed while it was packed; nothing written\n"},
    {"the set written inside the tree it packs",
     [](auto &r) {
         // The old set of the name in two spellings and a kept old big
         // file: none of them is packed. A big file's name one level down
         // is an ordinary file.
         make_tree(r + "/tree", {{"A", "a"}, {"S.000", "old"}, {"s.001", "other"}, {"S.999", "far"},
                                 {".bigfile-1-old-000.tmp", "kept"},
                                 {"sub/S.000", "packed"}, {"S.0000", "packed too"}});
     },
     {"../tree/S", "../tree", "--force"}, nullptr, 0,
     "bigfile: warning: a run kept the old big files of a set it replaced in ../tree aside, and they are still there: "
     "../tree/.bigfile-1-old-000.tmp\n"
     "bigfile: warning: if that run was killed while it replaced ../tree/S, ../tree/S may be part new, part old, and "
     "these the only copies of its old big files: keep them (`bigfile test ../tree/S` tells whether the set reads "
     "whole); renaming each to ../tree/S.NNN (NNN as in its name) puts the old big files of those numbers back\n"
     "bigfile: warning: name DOS could not hold (not 8.3): ../tree/S.0000\n",
     "tree", "S", {"0:A", "0:S.0000", "1:S.000"}},
    {"a directory part of NAME that DOS could not hold",
     [](auto &r) {
         make_tree(r + "/tree", {{"A", "a"}});
         make_tree(r + "/out", {}, {"we:ird\\*dir"});
     },
     {"../out/we:ird\\*dir/NEW", "../tree"}, nullptr, 0, "", "out/we:ird\\*dir", "NEW", {"0:A"}},
    {"a base name that reads as a drive", a_file, {"../out/C:X", "../tree"}, nullptr, 2,
     bad_base("a \":\" (DOS does not allow it in a file name)")},
    {"a base name with a dot", a_file, {"../out/A.B", "../tree"}, nullptr, 2,
     bad_base("a \".\" (the set adds \".000\", ...)")},
    {"a base name with *", a_file, {"../out/A*", "../tree"}, nullptr, 2, bad_base("a \"*\" (DOS does not allow it in a file name)")},
    {"a base name with ?", a_file, {"../out/?", "../tree"}, nullptr, 2, bad_base("a \"?\" (DOS does not allow it in a file name)")},
    {"a base name with a quote", a_file, {"../out/A\"", "../tree"}, nullptr, 2, bad_base("a \"\"\" (DOS does not allow it in a file name)")},
    {"a base name with <", a_file, {"../out/<A", "../tree"}, nullptr, 2, bad_base("a \"<\" (DOS does not allow it in a file name)")},
    {"a base name with >", a_file, {"../out/A>", "../tree"}, nullptr, 2, bad_base("a \">\" (DOS does not allow it in a file name)")},
    {"a base name with |", a_file, {"../out/A|B", "../tree"}, nullptr, 2, bad_base("a \"|\" (DOS does not allow it in a file name)")},
    {"a base name with a DEL byte", a_file, {"../out/A\x7f", "../tree"}, nullptr, 2, bad_base("a control byte")},
    {"a base name with a tab", a_file, {"../out/A\tB", "../tree"}, nullptr, 2, bad_base("a control byte")},
    {"a base name with a backslash", a_file, {"../out/A\\B", "../tree"}, nullptr, 2,
     bad_base("a \"\\\" (DOS does not allow it in a file name)")},
};

class PackTree : public BigfileTest {};

TEST_F(PackTree, EachTreeIsPackedOrRefusedAsItsRowSays) {
    const windows_rows posix_only = {
        {"files a.txt and A.TXT", "names that differ only in case cannot both exist"},
        {"directories Data and DATA", "names that differ only in case cannot both exist"},
        {"a file X beside a directory x", "names that differ only in case cannot both exist"},
        {"every collision of the tree at once", "names that differ only in case cannot both exist"},
        {"a collision and then a symlink", "names that differ only in case cannot both exist"},
        {"files \xC3\xA4.TXT and \xC3\x84.TXT", "names that differ only in a code page letter's case cannot both exist"},
        {"B swapped for a link to the password file after the walk", "needs a FIFO to hold the run"},
        {"B swapped for a FIFO after the walk", "needs a FIFO to hold the run"},
        {"B swapped for another file of its size after the walk", "needs a FIFO to hold the run"},
        {"B grown in place after the walk", "needs a FIFO to hold the run"},
        {"B grown after the walk, in a tree whose path retitles the terminal", "needs a FIFO to hold the run"},
        {"B rewritten in place to its own size after the walk", "needs a FIFO to hold the run"},
        {"a directory part of NAME that DOS could not hold", "\\, : and * cannot be in a name"},
        {"a base name with a backslash", "\\ separates directories"},
        {"the set written inside the tree it packs", "names that differ only in case cannot both exist"},
    };
    std::string passed_over;
    for (const TreeCase &c : tree_cases) {
        if (passed_over_on_windows(posix_only, c.what, &passed_over)) continue;
        SCOPED_TRACE(c.what);
        remove_tree(root + "/tree");
        remove_tree(root + "/out");
        unlink((root + "/trace").c_str());
        fresh("tree");
        fresh("out");
        // An old set of several big files, to be left byte for byte.
        make_tree(root + "/tree", {{"OLDFILE", noise(300, 1)}});
        ASSERT_EQ(bigfile({"pack", "../out/OLD", "../tree", "--volume-size", "40"}).status, 0);
        ASSERT_GT(read_big_files(root + "/out", "OLD").size(), 3u);
        ASSERT_EQ(unlink((root + "/tree/OLDFILE").c_str()), 0);
        c.prepare(root);
        std::vector<std::string> args = {"pack"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        run_result r;
        std::map<std::string, std::string> before;
        if (!c.after_walk) {
            before = tree_snapshot(root);
            r = bigfile(args);
        } else {
            // Held once the walk is over: the first big file is begun.
            trace_hold h;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            ASSERT_TRUE(open_trace_hold(&h, root + "/trace"));
            launched l = launch_binary(bigfile_binary(), work, args, {{"TMP", tmp}, {"TORVASK_TRACE_CALLS", h.fifo}});
            bool reached = read_trace_until(
                &h, [](const traced_call &call) { return call.service == "open" && call.name.find("/.bigfile-") != std::string::npos; },
                deadline);
            hold_trace(&h);
            bool held = reached && wait_until_asleep(l.pid, deadline);
            c.after_walk(root);
            before = tree_snapshot(root);
            // The temporary the run has begun is its own, and must go.
            for (auto it = before.begin(); it != before.end();)
                it = it->first.find("/.bigfile-") != std::string::npos ? before.erase(it) : std::next(it);
            read_trace_to_end(&h, deadline);
            r = collect_run(&l, std::chrono::seconds(60));
            ASSERT_TRUE(held) << "the run was not held after its walk";
        }
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        std::map<std::string, std::string> after = tree_snapshot(root);
        before.erase("trace");
        after.erase("trace");
        if (c.set_dir.empty()) {
            EXPECT_EQ(r.out, "");
        } else {
            std::vector<std::string> parts = read_big_files(root + "/" + c.set_dir, c.set_name);
            std::string stream;
            for (size_t i = 0; i < parts.size(); ++i) {
                stream += parts[i];
                // The set's own names are the ones that change.
                before.erase(c.set_dir + "/" + big_file(c.set_name, i));
                after.erase(c.set_dir + "/" + big_file(c.set_name, i));
            }
            std::vector<std::string> entries;
            for (auto &e : parse_stream(stream).entries)
                entries.push_back(std::to_string(e.directory_index) + ":" + e.file_name);
            EXPECT_EQ(entries, c.entries);
            EXPECT_NE(r.out.find("torvask " + c.set_name + " " + std::to_string(parts.size())), std::string::npos)
                << r.out;
        }
        EXPECT_EQ(after, before) << "only the set's own names change";
    }
    SKIP_PASSED_OVER(passed_over);
}

}  // namespace
