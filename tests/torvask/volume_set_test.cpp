// The volume set: entries across big-file boundaries, empty big files, the
// end of the set, and the set kept whole until the run has succeeded.
#include <unistd.h>

#include "set_fixture.h"

namespace {

class VolumeSet : public SetTest {
protected:
    // Reads back every big file, to show that a failed run changed none.
    std::vector<std::string> snapshot(const std::string &name, int count) {
        std::vector<std::string> v;
        for (int i = 0; i < count; ++i) v.push_back(read_file(at(big_file(name, (size_t)i))));
        return v;
    }
};

TEST_F(VolumeSet, EntriesAcrossBigFilesDecodeWholeAndTheSetIsDeletedAtTheEnd) {
    // A: inside NAME.000; B: from NAME.000 over an empty NAME.001 and all of
    // NAME.002 into NAME.003, ending on its last byte; C: over 2 x 32767
    // bytes inside NAME.004.
    std::string a = "first entry", b = noise(3000, 1), c = noise(70000, 2);
    set_description set;
    set.entries = {{0, "A.TXT", literal_stream(a)}, {0, "B.BIN", literal_stream(b)},
                   {0, "C.BIN", literal_stream(c)}};
    std::string s = set_stream(set);
    size_t b_data = 2 + (1 + 6 + 4 + literal_stream(a).size()) + 1 + 6 + 4;
    size_t b_end = b_data + literal_stream(b).size();
    set.cuts = {b_data + 10, b_data + 10, b_data + 1500, b_end};
    ASSERT_EQ(write_set(work, "SET", set), 5);

    run_result r = torvask({"SET", "5"});
    EXPECT_EQ(r.out, "Uncompressing A.TXT\nUncompressing B.BIN\nUncompressing C.BIN\nAll done!\n\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(at("A.TXT")), a);
    EXPECT_EQ(read_file(at("B.BIN")), b);
    EXPECT_EQ(read_file(at("C.BIN")), c);
    EXPECT_EQ(list_tree(work), (std::vector<std::string>{"A.TXT", "B.BIN", "C.BIN"}));
    EXPECT_FALSE(path_exists(temp_file()));
}

TEST_F(VolumeSet, ASetOfAThousandBigFilesEndsNormally) {
    // NAME.000 holds the header only, NAME.998 the entry header, NAME.999
    // its data; all the others are empty.
    set_description set;
    set.entries = {{0, "LAST", literal_stream("x")}};
    std::string s = set_stream(set);
    std::vector<std::string> parts(1000);
    parts[0] = s.substr(0, 2);
    parts[998] = s.substr(2, 1 + 5 + 4);
    parts[999] = s.substr(2 + 1 + 5 + 4);
    write_big_files(work, "K", parts);
    run_result r = torvask({"K", "1000"});
    EXPECT_EQ(r.out, "Uncompressing LAST\nAll done!\n\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(list_tree(work), (std::vector<std::string>{"LAST"}));
}

TEST_F(VolumeSet, NoEntriesReportsTheNeverCreatedTemporaryFileAndSucceeds) {
    write_big_files(work, "E", {std::string("\0\0", 2)});
    run_result r = torvask({"E", "1"});
    EXPECT_EQ(r.out, "Could not delete temporary working file: " + temp_file() + "\nAll done!\n\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(list_tree(work), std::vector<std::string>{});
}

TEST_F(VolumeSet, CountLargerThanTheSetStopsAtTheMissingBigFileWithTheSetIntact) {
    set_description set;
    set.entries = {{0, "A", literal_stream("aaaa")}};
    write_set(work, "G", set);
    auto before = snapshot("G", 1);
    run_result r = torvask({"G", "3"});
    EXPECT_EQ(r.out, "Uncompressing A\nCould not open -> G.001 <- for reading\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(snapshot("G", 1), before);   // NAME.000 is not lost
    EXPECT_TRUE(path_exists(temp_file()));  // left for inspection
}

TEST_F(VolumeSet, DataRunningPastTheLastBigFileNamesItAndKeepsTheSet) {
    set_description set;
    set.entries = {{0, "A", literal_stream("abc"), 100}};
    set.cuts = {2 + 1 + 2 + 4 + 3};
    write_set(work, "G", set);
    auto before = snapshot("G", 2);
    run_result r = torvask({"G", "2"});
    EXPECT_EQ(r.out, "ERROR - unexpected end of file reading G.001\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(snapshot("G", 2), before);
}

TEST_F(VolumeSet, AReadErrorThatIsNotAnEndOfFileIsReported) {
    SKIP_ON_WINDOWS("needs /proc/self/mem, a file whose reads fail");
    // A big file that opens but cannot be read: the tool's own memory, whose
    // first page is never mapped (a directory is refused at the open).
    struct Case {
        size_t cut;
        std::string out;
    } cases[] = {
        {2 + 1 + 2 + 4 + 3, "Error reading G.001\n"},  // inside an entry's data
        {2 + 1 + 2 + 4 + 6, "Uncompressing A\nError reading directory name index from big file\n"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.out);
        remove_tree(work);
        make_directory(work, 0755);
        set_description set;
        set.entries = {{0, "A", literal_stream("a")}};
        ASSERT_EQ(set_stream(set).size(), 2 + 1 + 2 + 4 + 6u);
        write_big_files(work, "G", {set_stream(set).substr(0, c.cut)});
        ASSERT_EQ(make_symlink("/proc/self/mem", at("G.001")), 0);
        run_result r = torvask({"G", "3"});
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(path_exists(at("G.000")));
    }
}

}  // namespace
