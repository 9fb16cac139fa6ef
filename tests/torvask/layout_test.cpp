// The layout readers: each failure message, the limits of names, bad header
// values refused before anything is staged, and destination paths.
#include "set_fixture.h"

namespace {

// Builds a string from byte values, zeros included: raw({1, 0, 'A', 'B'}) is a count of 1, low
// byte first, and a name without its closing zero.
std::string raw(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back((char)b);
    return s;
}

struct LayoutCase {
    const char *what;
    std::string big_file;  // NAME.000, the whole set
    std::string out;       // standard output after any "Uncompressing" lines
};

// Describes a set with a single entry. The index counts directories from 1, and 0 gives a bare
// name. The default length is -1, so the negative length case passes another value, -1 -
// 0x7FFFFFFF = -2147483648.
set_description one_entry(uint8_t index, std::string name, std::vector<std::string> dirs = {},
                          int64_t length = -1) {
    set_description s;
    s.directories = std::move(dirs);
    s.entries = {{index, std::move(name), literal_stream("data"), length}};
    return s;
}

// The stored count need not match the list: with_count(65, {}) gives a count of 65 and no names,
// and its message shows that the limit is checked before the names are read.
std::string with_count(int count, std::vector<std::string> dirs) {
    set_description s;
    s.directories = std::move(dirs);
    s.directory_count = count;
    return set_stream(s);
}

// googletest prints a failing case through this, showing its label instead of its raw bytes.
void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.what; }

class Layout : public SetTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Layout, StopsWithItsMessageAndKeepsTheSet) {
    const LayoutCase &c = GetParam();
    write_big_files(work, "L", {c.big_file});
    run_result r = torvask({"L", "1"});
    // The whole output is compared, so no Uncompressing line may come before the message.
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(read_file(at("L.000")), c.big_file);
    // Nothing was staged: refused values stop the run before the temporary
    // working file is made.
    EXPECT_FALSE(path_exists(temp_file()));
}

// These stand on either side of the limit: 259 characters can be read as a directory name, 260
// cannot.
const std::string d259(259, 'D'), d260(260, 'D');

// Some limits come from sums: ABCDEFGHI.XYZ has 9 + 1 + 3 = 13 characters, one too many, and 255 +
// 1 + 4 = 260 makes a path too long though each part passes alone. A set may end before an index,
// but an index byte with no name behind it is an error. Index 128 with no directories is refused,
// while 200 in the limits test gives a bare name. The last case is reported under its composed
// path, not its stored name.
INSTANTIATE_TEST_SUITE_P(
    Table, Layout,
    ::testing::Values(
        LayoutCase{"empty", "", "ERROR - Could not read number of directories from big file\n"},
        LayoutCase{"one byte", raw({1}), "ERROR - Could not read number of directories from big file\n"},
        LayoutCase{"name cut off", raw({1, 0, 'A', 'B'}), "Error reading directory list from big file\n"},
        LayoutCase{"name missing", raw({2, 0, 'A', 0}), "Error reading directory list from big file\n"},
        LayoutCase{"name of 260", with_count(1, {d260}), "Error reading directory list from big file\n"},
        LayoutCase{"count 65", with_count(65, {}), "ERROR - more than 64 directories in big file -> 65\n"},
        LayoutCase{"count 32767", with_count(32767, {}),
                   "ERROR - more than 64 directories in big file -> 32767\n"},
        LayoutCase{"dotdot dir", with_count(2, {"OK", "A\\..\\..\\X"}),
                   "ERROR - unsafe path in big file -> A\\..\\..\\X\n"},
        LayoutCase{"dotdot dir slash", with_count(1, {"../X"}), "ERROR - unsafe path in big file -> ../X\n"},
        LayoutCase{"ends after index", with_count(0, {}) + raw({0}), "Error reading file name from big file\n"},
        LayoutCase{"file name of 13", set_stream(one_entry(0, "ABCDEFGHI.XYZ")),
                   "Error reading file name from big file\n"},
        LayoutCase{"length cut off", with_count(0, {}) + raw({0, 'A', 0, 5, 0}),
                   "Error reading compressed file length from big file\n"},
        LayoutCase{"index above count", set_stream(one_entry(2, "A.BIN", {"D"})),
                   "ERROR - directory index out of range in big file -> A.BIN\n"},
        LayoutCase{"index with no list", set_stream(one_entry(128, "A.BIN")),
                   "ERROR - directory index out of range in big file -> A.BIN\n"},
        LayoutCase{"negative length", set_stream(one_entry(0, "A.BIN", {}, -1 - 0x7FFFFFFFLL)),
                   "ERROR - negative compressed file length in big file -> A.BIN\n"},
        LayoutCase{"path of 260", set_stream(one_entry(1, "ABCD", {std::string(255, 'P')})),
                   "ERROR - destination path too long in big file -> " + std::string(255, 'P') + "\\ABCD\n"},
        LayoutCase{"dotdot name", set_stream(one_entry(0, "..\\EVIL.EXE")),
                   "ERROR - unsafe path in big file -> ..\\EVIL.EXE\n"},
        LayoutCase{"dotdot via dir", set_stream(one_entry(1, "..", {"D\\"})),
                   "ERROR - unsafe path in big file -> D\\..\n"}),
    [](const auto &info) {
        std::string n = info.param.what;
        // Labels must still differ after this, since test names in a suite must be unique.
        for (auto &ch : n) if (!isalnum((unsigned char)ch)) ch = '_';
        return n;
    });

TEST_F(SetTest, LimitsOfNamesAreAcceptedAndPathsComposedAsStored) {
    // A directory name of 259 characters, a file name of 12, index 0 and 200
    // (bare names), "DATA\\SOUND" joined with a backslash, "DATA\\" as is,
    // and a path of exactly 259 characters.
    std::string p254(254, 'P');
    set_description set;
    // The 240-character name has no entry, so only its creation is checked; 254 + 1 + 4 = 259
    // makes the longest path that passes.
    set.directories = {"DATA\\SOUND", "DATA\\", d259.substr(0, 240), p254};
    set.entries = {{0, "ABCDEFGH.XYZ", literal_stream("0")},   {200, "BARE.200", literal_stream("1")},
                   {1, "A.BIN", literal_stream("2")},          {2, "B.BIN", literal_stream("3")},
                   {4, "ABCD", literal_stream("4")}};
    write_set(work, "L", set);
    run_result r = torvask({"L", "1"});
    EXPECT_EQ(r.out, "Uncompressing ABCDEFGH.XYZ\nUncompressing BARE.200\nUncompressing DATA\\SOUND\\A.BIN\n"
                     "Uncompressing DATA\\B.BIN\nUncompressing " + p254 + "\\ABCD\nAll done!\n\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(at("ABCDEFGH.XYZ")), "0");
    EXPECT_EQ(read_file(at("BARE.200")), "1");
    EXPECT_EQ(read_file(at("DATA/SOUND/A.BIN")), "2");
    EXPECT_EQ(read_file(at("DATA/B.BIN")), "3");
    EXPECT_EQ(read_file(at(p254 + "/ABCD")), "4");
    EXPECT_TRUE(path_exists(at(d259.substr(0, 240))));

    // A directory name of exactly 259 characters is read.
    remove_tree(work);
    make_directory(work, 0755);
    // A name of 200 characters is within the usual host limit, so this run must succeed; it also
    // shows that a set without entries is complete.
    write_big_files(work, "L", {with_count(1, {std::string(200, 'Q')}) });
    EXPECT_EQ(torvask({"L", "1"}).status, 0);
    write_big_files(work, "L", {with_count(1, {d259})});
    // The host may refuse a 259-character name (most allow 255); the list is
    // read either way, and only the creation can fail.
    r = torvask({"L", "1"});
    // Success must show the closing line and failure the creation message, so an error in reading
    // the list does not pass.
    EXPECT_NE(r.out.find(r.status == 0 ? "All done!" : "ERROR - Could not create sub-directory"),
              std::string::npos);
}

TEST_F(SetTest, TwoEntriesOfOnePathLeaveTheLaterContents) {
    set_description set;
    // The second name matches the first file in another case and overwrites it, so the first
    // spelling stays.
    set.entries = {{0, "SAME", literal_stream("older")}, {0, "same", literal_stream("newer")}};
    write_set(work, "L", set);
    EXPECT_EQ(torvask({"L", "1"}).status, 0);
    EXPECT_EQ(list_tree(work), std::vector<std::string>{"SAME"});
    EXPECT_EQ(read_file(at("SAME")), "newer");
}

}  // namespace
