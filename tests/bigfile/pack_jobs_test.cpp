// pack -j N: the set is byte for byte the same for every number of jobs,
// and a failure is told as one job tells it, with nothing left behind.
#include "bigfile_fixture.h"

namespace {

class PackJobs : public BigfileTest {};

TEST_F(PackJobs, EveryJobCountWritesTheSameSet) {
    // More files than the workers run ahead by, in several directories, and
    // one whose stream is too long to hold, so that it is compressed again
    // while the others wait.
    std::map<std::string, std::string> files;
    for (int i = 0; i < 80; ++i) {
        std::string name = "D" + std::to_string(i % 3) + "/F" + std::to_string(i);
        files[name] = i % 2 ? prose(size_t(i) * 397) : noise(size_t(i) * 211, unsigned(i)) + prose(500);
    }
    files["D1/LARGE.BIN"] = noise(4500000, 77);
    files["EMPTY"] = "";
    std::string tree = fresh("tree");
    make_tree(tree, files);
    for (const char *coding : {"--auto", "--ascii"}) {
        SCOPED_TRACE(coding);
        std::vector<std::string> first;
        for (const char *jobs : {"1", "2", "7"}) {
            SCOPED_TRACE(jobs);
            std::string out = fresh(std::string("out") + jobs);
            run_result r = bigfile({"pack", "../out" + std::string(jobs) + "/S", "../tree", coding, "-j", jobs,
                                    "--volume-size", "720k", "--quiet"});
            ASSERT_EQ(r.status, 0) << r.err;
            std::vector<std::string> set = read_big_files(out, "S");
            if (first.empty()) {
                // Every entry decodes, the one written again included.
                first = set;
                std::string stream;
                for (auto &part : set) stream += part;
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
            }
            ASSERT_EQ(set.size(), first.size());
            for (size_t i = 0; i < set.size(); ++i) EXPECT_TRUE(set[i] == first[i]) << "big file " << i;
            remove_tree(out);
        }
    }
}

TEST_F(PackJobs, AFailedFileIsToldAsOneJobTellsIt) {
    // The walk opens E first; the second open is the one that compresses it.
    std::map<std::string, std::string> files;
    for (char c = 'A'; c <= 'L'; ++c) files[std::string(1, c)] = prose(20000 + (c - 'A') * 1000);
    std::string tree = fresh("tree");
    make_tree(tree, files);
    run_result one;
    for (const char *jobs : {"1", "2", "7"}) {
        SCOPED_TRACE(jobs);
        std::string out = fresh("out");
        run_result r = bigfile({"pack", "../out/SET", "../tree", "-j", jobs}, {{"TORVASK_FAIL_NAME", "open:/E:2"}});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("cannot read file ../tree/E"), std::string::npos) << r.err;
        if (std::string(jobs) == "1") one = r;
        EXPECT_EQ(r.err, one.err);
        EXPECT_EQ(r.out, one.out);
        EXPECT_EQ(list_tree(out), std::vector<std::string>{});
        remove_tree(out);
    }
}

}  // namespace
