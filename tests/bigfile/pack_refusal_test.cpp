// What pack refuses, with a clear message and nothing left behind in the
// output directory: no big file, no temporary file.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "bigfile_fixture.h"
#include "trace.h"

namespace {

// One row of the refusal table: a tree that pack must turn down and the traces that the refusal
// leaves. The test hands fresh directories to prepare, lists the output directory, runs pack, and
// then checks status, message and listing, so a row describes only what differs from a plain run.
struct Refusal {
    // Doubles as a key: posix_only finds its rows by this text, and the row "no such tree" is told
    // by it to name a tree that was not made.
    const char *what;
    // Runs before the output directory is listed, so files it puts there count as present from the
    // start. It returns void, which ASSERT_EQ needs, and a failed ASSERT_EQ leaves only the
    // lambda.
    std::function<void(const std::string &tree, const std::string &out)> prepare;
    std::vector<std::string> extra_args;
    std::string message;  // part of standard error
    int status;
};

// Each level is one letter repeated, with a slash after it, the last level too: nested(4, 63) is 4
// * 64 = 256 characters, and the four of ABCD make a destination of 260, one past the limit.
std::string nested(int levels, size_t length) {
    std::string path;
    for (int i = 0; i < levels; ++i) path += std::string(length, (char)('A' + i)) + "/";
    return path;
}

class PackRefusal : public BigfileTest {};

TEST_F(PackRefusal, EachRefusalIsClearAndLeavesNothing) {
    // The numbers in the rows sit just past a limit. With --volume-size 18, 1000 big files hold at
    // most 18000 bytes, too few for 20000 bytes of noise; 18 itself is accepted, while 17 is a
    // usage error in the last test.
    Refusal cases[] = {
        {"a file name of 13 characters",
         [](auto &t, auto &) { make_tree(t, {{"ABCDEFGH.TXTX", "x"}, {"ABCDEFGH.TXT", "ok"}}); }, {},
         "file name longer than 12 characters: ", 1},
        {"a directory path of 260 characters",
         [](auto &t, auto &) { make_tree(t, {}, {nested(4, 64) + std::string(3, 'Z')}); }, {},
         "directory path longer than 259 characters", 1},
        {"a destination path of 260 characters",
         [](auto &t, auto &) { make_tree(t, {{nested(4, 63) + "ABCD", "x"}}); }, {},
         "destination path longer than 259 characters", 1},
        {"65 directories",
         [](auto &t, auto &) {
             std::vector<std::string> dirs;
             // D0 to D64 makes 65 directories, one more than a set can list; they stay empty, so
             // no file is needed to reach the limit.
             for (int i = 0; i < 65; ++i) dirs.push_back(std::string("D").append(std::to_string(i)));
             make_tree(t, {}, dirs);
         },
         {}, "more than 64 directories", 1},
        {"more than 1000 big files", [](auto &t, auto &) { make_tree(t, {{"N", noise(20000, 5)}}); },
         {"--volume-size", "18"}, "more than 1000 big files", 1},
        {"an existing NAME.000 in another case",
         [](auto &t, auto &o) {
             make_tree(t, {{"A", "a"}});
             // Lower case on purpose: pack is asked for SET, and the clash has to be found without
             // regard to case. The file is in the listing taken before the run and must be there
             // after it.
             write_file(o + "/set.000", "old set");
         },
         {}, "SET.000 exists (use --force", 1},
        {"a symlink", [](auto &t, auto &) {
             make_tree(t, {{"A", "a"}});
             // The target A exists beside the link, so the refusal is for the link itself and not
             // for a missing target.
             ASSERT_EQ(make_symlink("A", (t + "/LINK")), 0);
         },
         {}, "symlink in the tree: ../tree/LINK (pack stopped; leave it out with --exclude)\n", 1},
        {"a fifo", [](auto &t, auto &) { ASSERT_EQ(make_fifo((t + "/PIPE")), 0); }, {},
         "special file in the tree: ../tree/PIPE (pack stopped; leave it out with --exclude)\n", 1},
        {"a name with a backslash", [](auto &t, auto &) { make_tree(t, {{"A\\B", "x"}}); }, {},
         "name cannot be stored in a DOS path", 1},
        {"a name that reads as a drive", [](auto &t, auto &) { make_tree(t, {{"C:X", "x"}}); }, {},
         "name cannot be stored in a DOS path", 1},
        {"a directory list larger than a big file",
         [](auto &t, auto &) { make_tree(t, {}, {std::string(30, 'L')}); }, {"--volume-size", "20"},
         "the directory list (33 bytes) does not fit in a big file of 20 bytes", 1},
        {"no such tree", [](auto &, auto &) {}, {}, "cannot pack ../none: No such file or directory\n", 1},
    };
    const windows_rows posix_only = {
        {"a symlink", "needs symbolic links"},
        {"a fifo", "needs FIFOs"},
        {"a name with a backslash", "\\ cannot be in a name"},
        {"a name that reads as a drive", ": cannot be in a name"},
    };
    std::string passed_over;
    for (auto &c : cases) {
        // Comes before fresh, so a row passed over makes no directories that would need removing.
        if (passed_over_on_windows(posix_only, c.what, &passed_over)) continue;
        SCOPED_TRACE(c.what);
        std::string tree = fresh("tree"), out = fresh("out");
        c.prepare(tree, out);
        // Taken after prepare, since one row starts with a file in the output directory; comparing
        // with an empty list would fail there.
        std::vector<std::string> before = list_tree(out);
        std::vector<std::string> args = {"pack", "../out/SET", std::string(c.what) == "no such tree" ? "../none" : "../tree"};
        args.insert(args.end(), c.extra_args.begin(), c.extra_args.end());
        run_result r = bigfile(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(list_tree(out), before);
        remove_tree(tree);
        remove_tree(out);
    }
    SKIP_PASSED_OVER(passed_over);
}

TEST_F(PackRefusal, AFailedReadOrWriteLeavesNothing) {
    // Found in a trace of a good run: the first open of B for reading, and
    // a write into the second big file. One job, so that the calls come in
    // the same order every run.
    std::string tree = fresh("tree"), out = fresh("out");
    // Noise does not shrink, so 6000 bytes cannot go into one big file of 4000 and B runs on into
    // SET.001.
    make_tree(tree, {{"A", noise(3000, 1)}, {"B", noise(3000, 2)}});
    std::string trace = root + "/trace";
    ASSERT_EQ(bigfile({"pack", "../out/SET", "../tree", "--volume-size", "4000", "-j", "1"},
                      {{"TORVASK_TRACE_CALLS", trace}}).status, 0);
    // Zero means not found yet; it keeps the first match in the loop and is what the assertions
    // after it test for.
    unsigned long open_b = 0, write_second = 0;
    int big_files_begun = 0;
    for (auto &call : read_trace(trace)) {
        // The size check comes before substr because size() - 2 would wrap round for a shorter
        // name and substr would throw.
        if (!open_b && call.service == "open" && call.name.size() >= 2 && call.name.substr(call.name.size() - 2) == "/B")
            open_b = call.number;
        if (call.service == "open" && call.name.find(".bigfile-") != std::string::npos) ++big_files_begun;
        if (!write_second && big_files_begun == 2 && call.service == "write") write_second = call.number;
    }
    ASSERT_NE(open_b, 0u);
    ASSERT_NE(write_second, 0u);
    // The good run left its set here. Without --force the next run would be refused for it and
    // never reach the call meant to fail.
    remove_tree(out);
    out = fresh("out");

    struct {
        unsigned long call;
        const char *message;
    } failures[] = {{open_b, "cannot read file ../tree/B: Input/output error"},
                    {write_second, "write error in ../out/SET.001: Input/output error"}};
    for (auto &f : failures) {
        SCOPED_TRACE(f.message);
        // The arguments must stay those of the traced run: a call number picks out the same call
        // only while the sequence of calls is the same. The output directory is not renewed
        // between the two runs, so the second relies on the first leaving it empty.
        run_result r = bigfile({"pack", "../out/SET", "../tree", "--volume-size", "4000", "-j", "1"},
                               {{"TORVASK_FAIL_CALL", std::to_string(f.call)}});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(f.message), std::string::npos) << r.err;
        EXPECT_EQ(list_tree(out), std::vector<std::string>{});
    }
}

// Status 2 is for a command line pack cannot accept, against 1 for a tree or an output it refuses.
TEST_F(PackRefusal, UsageErrorsExitWithTwo) {
    std::string tree = fresh("tree");
    // LONGNAME9 has nine characters where a DOS base name holds eight, and 4294967296 is 2^32, one
    // more than 32 bits can hold.
    std::vector<std::string> cases[] = {
        {"pack", "LONGNAME9", "../tree"},
        {"pack", "SET"},
        {"pack", "SET", "../tree", "--dict", "1000"},
        {"pack", "SET", "../tree", "--level", "max"},
        {"pack", "SET", "../tree", "--volume-size", "17"},
        {"pack", "SET", "../tree", "--volume-size", "4294967296"},
        {"pack", "SET", "../tree", "--binary", "--ascii"},
        {"pack", "SET", "../tree", "--colour"},
        {"pack", "SET", "../tree", "-j", "-1"},
        {"pack", "SET", "../tree", "--jobs", "many"},
    };
    for (auto &args : cases) {
        SCOPED_TRACE(args.back());
        run_result r = bigfile(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("bigfile pack --help"), std::string::npos) << r.err;
        // The set is named without a directory here, so anything written would land in the working
        // directory.
        EXPECT_EQ(list_tree(work), std::vector<std::string>{});
    }
}

}  // namespace
