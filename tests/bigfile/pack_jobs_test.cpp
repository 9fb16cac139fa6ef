// pack -j N: the set is byte for byte the same for every number of jobs,
// a file over the piece size is shared in pieces whose joined stream decodes
// with both decoders, and a failure is told as one job tells it, with
// nothing left behind.
#include "bigfile_fixture.h"
#include "trace.h"

namespace {

constexpr size_t PIECE = 256u << 10;  // the piece size pack cuts files into

// Text with literals in it, and a run of one byte across the first cut, so
// that matches reach back over it.
std::string several_pieces(size_t n) {
    std::string s;
    for (unsigned i = 0; s.size() < n; ++i) s += i % 5 == 4 ? noise(700, i) : prose(3000 + i % 7 * 500).substr(i % 11);
    s.replace(PIECE - 5000, 10000, 10000, 'r');
    s.resize(n);
    return s;
}

class PackJobs : public BigfileTest {
protected:
    // Each entry decodes with StormLib's explode (our decoder where the
    // build has no reference coders) to one of the files; and the tree
    // extracted by our decoder is the tree.
    void expect_decodes(const std::string &out, const std::map<std::string, std::string> &files,
                        const std::string &tree) {
        std::string stream;
        for (auto &part : read_big_files(out, "S")) stream += part;
        stored_set stored = parse_stream(stream);
        ASSERT_EQ(stored.entries.size(), files.size());
        for (auto &e : stored.entries) {
            SCOPED_TRACE(e.file_name);
            unsigned result = 99;
            const std::string back = reference_coders ? storm_explode(e.data, &result)
                                                      : ours_explode(e.data, &result);
            EXPECT_EQ(result, 0u);
            bool found = false;
            for (auto &f : files) found = found || (f.first.substr(f.first.rfind('/') + 1) == e.file_name && f.second == back);
            EXPECT_TRUE(found);
        }
        std::string dest = fresh("dest");
        std::string rel = "../" + out.substr(root.size() + 1) + "/S";
        ASSERT_EQ(bigfile({"extract", rel, "-C", "../dest", "--quiet"}).status, 0);
        expect_same_tree(tree, dest);
        remove_tree(dest);
    }
};

TEST_F(PackJobs, EveryJobCountWritesTheSameSetAtEveryLevel) {
    // More files than the workers run ahead by, in several directories;
    // files of exactly one piece, of one piece and a byte, and of several.
    std::map<std::string, std::string> files;
    for (int i = 0; i < 80; ++i) {
        std::string name = "D" + std::to_string(i % 3) + "/F" + std::to_string(i);
        files[name] = i % 2 ? prose(size_t(i) * 397) : noise(size_t(i) * 211, unsigned(i)) + prose(500);
    }
    files["D1/LARGE.TXT"] = several_pieces(3 * PIECE + 12345);
    files["D2/ONE.BIN"] = noise(PIECE, 5);
    files["D2/TWO.BIN"] = noise(PIECE + 1, 6);
    files["EMPTY"] = "";
    std::string tree = fresh("tree");
    make_tree(tree, files);
    struct {
        const char *level, *coding;
    } cases[] = {{"fast", "--auto"}, {"default", "--auto"}, {"best", "--auto"}, {"default", "--ascii"},
                 {"fast", "--binary"}};
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.level) + " " + c.coding);
        std::vector<std::string> first;
        for (const char *jobs : {"1", "2", "7"}) {
            SCOPED_TRACE(jobs);
            std::string out = fresh(std::string("out") + jobs);
            run_result r = bigfile({"pack", "../out" + std::string(jobs) + "/S", "../tree", "--level", c.level, c.coding,
                                    "-j", jobs, "--volume-size", "720k", "--quiet"});
            ASSERT_EQ(r.status, 0) << r.err;
            std::vector<std::string> set = read_big_files(out, "S");
            EXPECT_EQ(list_tree(out).size(), set.size()) << "nothing but the set is left";
            if (first.empty()) {
                first = set;
                expect_decodes(out, files, tree);
            }
            ASSERT_EQ(set.size(), first.size());
            for (size_t i = 0; i < set.size(); ++i) EXPECT_TRUE(set[i] == first[i]) << "big file " << i;
            remove_tree(out);
        }
    }
}

TEST_F(PackJobs, AFailedFileIsToldAsOneJobTellsIt) {
    // The walk opens each file first; then each piece of it is opened (and
    // sought to, past the first), after a scan of each under --auto.
    std::map<std::string, std::string> files;
    for (char c = 'A'; c <= 'L'; ++c) files[std::string(1, c)] = prose(20000 + (c - 'A') * 1000);
    files["BIG"] = several_pieces(2 * PIECE + 100);
    std::string tree = fresh("tree");
    make_tree(tree, files);
    struct {
        const char *fail, *coding, *message;
    } cases[] = {
        {"open:/E:2", "--auto", "cannot read file ../tree/E"},
        {"open:/BIG:3", "--auto", "cannot read file ../tree/BIG"},
        {"open:/BIG:6", "--auto", "cannot read file ../tree/BIG"},
        {"open:/BIG:4", "--binary", "cannot read file ../tree/BIG"},
        {"seek::2", "--auto", "read error in ../tree/BIG"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(std::string(c.fail) + " " + c.coding);
        run_result one;
        for (const char *jobs : {"1", "2", "7"}) {
            SCOPED_TRACE(jobs);
            std::string out = fresh("out");
            run_result r = bigfile({"pack", "../out/SET", "../tree", c.coding, "-j", jobs}, {{"TORVASK_FAIL_NAME", c.fail}});
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
            if (std::string(jobs) == "1") one = r;
            EXPECT_EQ(r.err, one.err);
            EXPECT_EQ(r.out, one.out);
            EXPECT_EQ(list_tree(out), std::vector<std::string>{});
            remove_tree(out);
        }
    }
}

TEST_F(PackJobs, TheWalkTellsAnUnreadableFileInItsPlaceAmongTheProblems) {
    SKIP_ON_WINDOWS("symbolic links");
    // Many files, and jobs to spare; the first open of D1/F150 is the
    // walk's.
    std::map<std::string, std::string> files;
    for (int i = 0; i < 300; ++i) files["D" + std::to_string(i / 100) + "/F" + std::to_string(i)] = "x";
    files["D2/FILENAME.LONG"] = "y";
    std::string tree = fresh("tree");
    make_tree(tree, files);
    ASSERT_EQ(make_symlink("F1", tree + "/D0/LINK"), 0);
    const std::string expected =
        "bigfile: symlink in the tree: ../tree/D0/LINK (pack stopped; leave it out with --exclude)\n"
        "bigfile: cannot read file ../tree/D1/F150: Input/output error\n"
        "bigfile: file name longer than 12 characters: ../tree/D2/FILENAME.LONG (--dos-names=shorten makes it 8.3)\n"
        "bigfile: pack stopped: 3 problems in the tree, nothing written (--skip-unstorable leaves out the 2 that cannot be stored)\n";
    for (const char *jobs : {"1", "7"}) {
        SCOPED_TRACE(jobs);
        std::string out = fresh("out");
        run_result r = bigfile({"pack", "../out/SET", "../tree", "-j", jobs}, {{"TORVASK_FAIL_NAME", "open:/D1/F150"}});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, expected);
        EXPECT_EQ(list_tree(out), std::vector<std::string>{});
    }
}

TEST_F(PackJobs, AStreamTooLongToHoldWaitsInAScratchFile) {
    // Noise grows by an eighth in binary coding: over the 8 MB held.
    std::map<std::string, std::string> files = {{"A", prose(3000)}, {"BIG.BIN", noise(8u << 20, 3)}, {"C", prose(500)}};
    std::string tree = fresh("tree");
    make_tree(tree, files);
    const std::vector<std::string> args = {"pack", "../out/S", "../tree", "--level", "fast", "--binary",
                                           "--volume-size", "2.88M", "-j"};
    std::string trace = root + "/trace";
    std::vector<std::string> first;
    for (const char *jobs : {"1", "7"}) {
        SCOPED_TRACE(jobs);
        std::string out = fresh("out");
        std::vector<std::string> a = args;
        a.push_back(jobs);
        std::map<std::string, std::string> env;
        if (first.empty()) env["TORVASK_TRACE_CALLS"] = trace;
        run_result r = bigfile(a, env);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> set = read_big_files(out, "S");
        EXPECT_EQ(list_tree(out).size(), set.size()) << "nothing but the set is left";
        if (first.empty()) {
            first = set;
            expect_decodes(out, files, tree);
        }
        EXPECT_TRUE(set == first);
        remove_tree(out);
    }

    // Each call on the scratch file fails in turn, and the first seek into
    // a piece of the file: nothing is left, and the message tells which.
    unsigned long scratch_open = 0, scratch_write = 0, flush = 0, seek_back = 0, read_back = 0, first_seek = 0;
    for (auto &call : read_trace(trace)) {
        if (!first_seek && call.service == "seek") first_seek = call.number;
        if (!scratch_open && call.service == "open" && call.name == "../out") scratch_open = call.number;
        if (!scratch_open) continue;
        if (!scratch_write && call.service == "write") scratch_write = call.number;
        if (!flush && call.service == "flush") flush = call.number;
        if (flush && !seek_back && call.service == "seek") seek_back = call.number;
        if (seek_back && !read_back && call.service == "read") read_back = call.number;
    }
    ASSERT_TRUE(scratch_open && scratch_write && flush && seek_back && read_back && first_seek);
    struct {
        unsigned long call;
        const char *message;
    } failures[] = {
        {first_seek, "read error in ../tree/BIG.BIN"},
        {scratch_open, "cannot create a scratch file in ../out"},
        {scratch_write, "write error in a scratch file in ../out"},
        {flush, "write error in a scratch file in ../out"},
        {seek_back, "cannot seek in a scratch file in ../out"},
        {read_back, "read error in a scratch file in ../out"},
    };
    for (auto &f : failures) {
        SCOPED_TRACE(f.message);
        std::string out = fresh("out");
        std::vector<std::string> a = args;
        a.push_back("1");
        run_result r = bigfile(a, {{"TORVASK_FAIL_CALL", std::to_string(f.call)}});
        EXPECT_EQ(r.status, 1);
        // The switch fails a call as the system would with EIO.
        EXPECT_EQ(r.err, "bigfile: " + std::string(f.message) + ": Input/output error; nothing written\n");
        EXPECT_EQ(list_tree(out), std::vector<std::string>{});
        remove_tree(out);
    }
}

}  // namespace
