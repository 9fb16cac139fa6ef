// Names in torvask's messages: on a terminal the control bytes show as "?",
// so that a set cannot drive the terminal; into a pipe they go byte for
// byte as stored. Each row runs once on a pseudo-terminal and once into a
// pipe.
#include <sys/stat.h>
#include <unistd.h>

#include "guarded.h"

namespace {

struct NameCase {
    const char *what;
    set_description set;
    std::vector<std::string> directories;  // made before the run
    std::string stored;                   // the output into a pipe
    std::string shown;                    // the output on a terminal
    int status;
    std::vector<std::string> tree;        // the work directory afterwards, big files left out
};

void PrintTo(const NameCase &c, std::ostream *os) { *os << c.what; }

set_description names(std::vector<set_entry> e, std::vector<std::string> dirs = {}) {
    set_description s;
    s.entries = std::move(e);
    s.directories = std::move(dirs);
    return s;
}

set_entry file(uint8_t index, std::string name) { return {index, std::move(name), literal_stream("data")}; }

class TerminalNames : public GuardedTest, public ::testing::WithParamInterface<std::tuple<NameCase, bool>> {};

TEST_P(TerminalNames, ShowControlBytesOnATerminalAlone) {
    const auto &[c, on_terminal] = GetParam();
    if (on_terminal) SKIP_ON_WINDOWS("needs a pseudo-terminal");
    // Windows names cannot hold control bytes (the hostile sets show how
    // such a set is refused there).
    if (c.status == 0 || !c.directories.empty()) SKIP_ON_WINDOWS("needs control bytes in file names");
    int count = write_set(d.work, "G", c.set);
    for (auto &dir : c.directories) ASSERT_EQ(make_directory(at(dir), 0700), 0);
    auto before = big_files_in(d.work, "G");
    launch_options opts;
    opts.out_on_terminal = on_terminal;

    run_result r = run_guarded_with(d, {"G", std::to_string(count)}, {}, opts);
    EXPECT_EQ(r.out, on_terminal ? c.shown : c.stored);
    EXPECT_EQ(r.status, c.status);
    if (c.status == 0) {
        EXPECT_TRUE(big_files_in(d.work, "G").empty()) << "a run that succeeds deletes its set";
    } else {
        EXPECT_EQ(big_files_in(d.work, "G"), before) << "a failed run keeps its set";
    }
    std::vector<std::string> tree;
    for (auto &p : list_tree(d.work))
        if (!before.count(p)) tree.push_back(p);
    std::vector<std::string> expected = c.tree;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tree, expected) << "names are stored as they are either way";
    EXPECT_EQ(outside_damage(d), "");
}

const char done[] = "All done!\n\n";

INSTANTIATE_TEST_SUITE_P(
    Table, TerminalNames,
    ::testing::Combine(
        ::testing::Values(
            NameCase{"control bytes in names",
                     names({file(1, "a\x01" "b"), file(0, "\x1b[31mred"), file(0, "x\x7f"), file(0, "\xff" "hi")},
                           {"\x02" "D"}),
                     {},
                     "Uncompressing \x02" "D\\a\x01" "b\nUncompressing \x1b[31mred\nUncompressing x\x7f\n"
                     "Uncompressing \xff" "hi\n" + std::string(done),
                     "Uncompressing ?D\\a?b\nUncompressing ?[31mred\nUncompressing x?\nUncompressing \xff" "hi\n" +
                         std::string(done),
                     0,
                     {"\x02" "D/", "\x02" "D/a\x01" "b", "\x1b[31mred", "x\x7f", "\xff" "hi"}},
            NameCase{"a newline and a carriage return", names({file(0, "a\nb\rc")}), {},
                     "Uncompressing a\nb\rc\n" + std::string(done),
                     "Uncompressing a?b?c\n" + std::string(done), 0, {"a\nb\rc"}},
            NameCase{"a destination that cannot be opened", names({file(0, "\x07" "bell")}), {"\x07" "bell"},
                     "Could not open destination file -> \x07" "bell\n",
                     "Could not open destination file -> ?bell\n", 1, {"\x07" "bell/"}},
            NameCase{"an unsafe path", names({file(1, "X")}, {"\x1b\\..\\up"}),
                     {}, "ERROR - unsafe path in big file -> \x1b\\..\\up\n",
                     "ERROR - unsafe path in big file -> ?\\..\\up\n", 1, {}}),
        ::testing::Bool()),
    [](const auto &info) {
        std::string n = std::get<0>(info.param).what;
        for (auto &ch : n) if (!isalnum((unsigned char)ch)) ch = '_';
        return n + (std::get<1>(info.param) ? "_on_a_terminal" : "_into_a_pipe");
    });

}  // namespace
