// Standard output that cannot be written, for every command that writes
// there: a full disk, and a pipe whose reader is gone with SIGPIPE ignored.
// Each ends with one line that says why and status 1, and does its work on
// the files as it would have: extract's tree is whole, pack's set is kept.
// With SIGPIPE at its default, extract ends by it and leaves no temporary.
#include <csignal>

#include "bigfile_fixture.h"

namespace {

struct sink {
    const char *what;
    const char *append_to;  // "/dev/full", or "" for the pipe no one reads
    const char *reason;
};

const sink sinks[] = {
    {"a full disk", "/dev/full", "No space left on device"},
    {"a pipe no one reads, SIGPIPE ignored", "", "Broken pipe"},
};

launch_options into(const sink &s) {
    launch_options o;
    o.out_append_to = s.append_to;
    o.out_unread = !*s.append_to;
    o.sigpipe_ignored = true;
    return o;
}

class StandardOutput : public BigfileTest {
protected:
    void SetUp() override {
        BigfileTest::SetUp();
        set_description set;
        set.directories = {"SUB"};
        for (int i = 0; i < 40; ++i)
            set.entries.push_back({(uint8_t)(i % 2), "F" + std::to_string(i) + ".TXT", literal_stream(prose(100 + i))});
        set.cuts = {set_stream(set).size() / 2};
        write_set(work, "X", set);
        fresh("tree");
        make_tree(root + "/tree", {{"A.TXT", prose(300)}, {"SUB/B.TXT", noise(200, 3)}});
        write_file(root + "/A.DCL", literal_stream(prose(300)));
    }
    run_result run(const std::vector<std::string> &args, const launch_options &o) {
        return run_binary(bigfile_binary(), work, args, {{"TMP", tmp}}, o);
    }
};

TEST_F(StandardOutput, AFailedWriteEndsWithItsReasonAndStatusOne) {
    SKIP_ON_WINDOWS("needs /dev/full and a POSIX pipe");
    const std::vector<std::vector<std::string>> commands = {
        {"list", "X"},
        {"list", "--json", "X"},
        {"test", "X"},
        {"test", "-j", "4", "X"},
        {"extract", "-v", "-C", "../out", "X"},
        {"extract", "-v", "-j", "4", "-C", "../out", "X"},
        {"extract", "-C", "../out", "X"},  // its summary alone
        {"pack", "P", "../tree"},
        {"implode", "../tree/A.TXT"},
        {"explode", "../A.DCL"},
        {"--help"},
        {"--version"},
        {"list", "--help"},
    };
    for (const sink &s : sinks) {
        for (const auto &args : commands) {
            std::string shown = s.what;
            for (const auto &a : args) shown += " " + a;
            SCOPED_TRACE(shown);
            remove_tree(root + "/out");
            for (const char *big : {"P.000", "P.001"}) remove((work + "/" + big).c_str());
            run_result r = run(args, into(s));
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, std::string("bigfile: cannot write to standard output: ") + s.reason + "\n");
            if (args[0] == "extract") {
                // Every file, whole: the run goes on as if its lines were read.
                ASSERT_EQ(run({"extract", "-C", "../whole", "X"}, {}).status, 0);
                expect_same_tree(root + "/whole", root + "/out");
                remove_tree(root + "/whole");
            }
            if (args[0] == "pack") {
                EXPECT_EQ(run({"test", "P"}, {}).status, 0) << "the set is kept";
            }
        }
    }
}

#ifdef SIGPIPE  // which Windows has not
TEST_F(StandardOutput, ExtractEndsBySigpipeAtItsDefaultAndLeavesNoTemporary) {
    SKIP_ON_WINDOWS("needs POSIX signals");
    launch_options o;
    o.out_unread = true;
    run_result r = run({"extract", "-v", "-j", "4", "-C", "../out", "X"}, o);
    EXPECT_EQ(r.status, 128 + SIGPIPE);
    ASSERT_EQ(run({"extract", "-C", "../whole", "X"}, {}).status, 0);
    // What is there is whole, under its final name.
    for (const std::string &path : list_tree(root + "/out")) {
        EXPECT_EQ(path.find(".bigfile-"), std::string::npos) << path;
        if (path.back() != '/') {
            EXPECT_EQ(read_file(root + "/out/" + path), read_file(root + "/whole/" + path)) << path;
        }
    }
}
#endif

}  // namespace
