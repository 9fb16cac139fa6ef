// The layout readers on their own: every result of an entry's fields and of
// the header, what each consumes, and which refusals let a walk go on.
#include <gtest/gtest.h>

#include <cstring>

#include "memory_source.h"
#include "set/layout.h"

namespace {

// One big file of `bytes`, open at its start.
struct one_file {
    // The source made below keeps a pointer to this member, so a copied or moved one_file would
    // still read through the object it came from.
    memory_files files;
    byte_source source;
    explicit one_file(const std::string &bytes) {
        files.parts = {bytes};
        source = files.source();
        // memory_files has no current big file until an open sets one, and its read indexes the
        // parts by it, so the open must come before a read.
        source_open(&source, 0, 0);
    }
    // What is left of it, read to its end.
    std::string rest() {
        std::string out;
        // The loop stops at the first read that gives 0 bytes, which a failing read can do as well
        // as the end. The stream is used up afterwards, so a second call gives an empty string.
        char buf[256];
        while (size_t n = source_read(&source, buf, sizeof buf)) out.append(buf, n);
        return out;
    }
};

// Low byte first. The shifts work on the unsigned value, so a negative length keeps its two's
// complement bytes: 3 gives 03 00 00 00 and -5 gives FB FF FF FF.
std::string le32(int32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back((char)(((uint32_t)v >> (8 * i)) & 0xFF));
    return s;
}

// An entry's three fields as stored, and its data.
std::string fields(uint8_t index, const std::string &name, int32_t length, const std::string &data = "") {
    // The zero is added as a counted string because a plain "\0" literal would append nothing. The
    // length is stored as given and never checked against the data, which lets a row store -1, or
    // 0 with bytes following.
    return std::string(1, (char)index) + name + std::string(1, '\0') + le32(length) + data;
}

// Sized for the path limit: 250 characters, a separator and an 8 character name make 259, which is
// accepted; a 9 character name makes 260, which is refused.
const std::string long_dir(250, 'D');

struct entry_case {
    const char *what;
    std::string bytes;        // the stream from the entry's first field
    layout_result result;
    std::string destination;  // checked when the fields were read whole
    // Compared for refusals alone; in rows that give LAYOUT_OK or LAYOUT_END the value has no
    // effect.
    bool can_go_on;
    std::string left;         // what the reader leaves in the stream
};

// GoogleTest finds this by the argument's type and prints the row's label in place of its raw
// bytes.
void PrintTo(const entry_case &c, std::ostream *os) { *os << c.what; }

class EntryFields : public ::testing::Test, public ::testing::WithParamInterface<entry_case> {};

// Reads one entry against a list of three directories, then drains the stream: comparing the
// remainder with the row shows exactly how many bytes the reader took.
TEST_P(EntryFields, GiveTheirResultAndConsumeJustTheFields) {
    const entry_case &c = GetParam();
    // Slots 1, 2 and 3 of the directory list.
    char table[LAYOUT_MAX_DIRECTORIES * LAYOUT_DIRECTORY_NAME_CAPACITY] = {};
    const char *names[] = {"GAME", "DATA\\", long_dir.c_str()};
    // Slots have a fixed size and stored indexes count from 1, so index 1 finds "GAME" at the
    // start of the table and index 3 finds long_dir two capacities in.
    for (int i = 0; i < 3; ++i) strcpy(table + i * LAYOUT_DIRECTORY_NAME_CAPACITY, names[i]);

    one_file file(c.bytes);
    // Zeroed because a read cut off early may leave fields unset, and layout_can_go_on is still
    // handed the entry.
    layout_entry entry{};
    layout_result r = layout_read_entry(&file.source, table, 3, &entry);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(file.rest(), c.left);
    if (!c.destination.empty()) {
        EXPECT_EQ(entry.destination, c.destination);
    }
    if (r != LAYOUT_OK && r != LAYOUT_END) {
        // The same refusal can go either way: index 4 with length 4 lets a walk pass over the
        // data, but with length -1 there is no telling where the next entry starts.
        EXPECT_EQ(layout_can_go_on(r, entry), c.can_go_on);
        EXPECT_STRNE(layout_result_words(r), "");
    }
}

// Byte strings with a zero inside need an explicit size, or they would end at that zero.
INSTANTIATE_TEST_SUITE_P(
    Table, EntryFields,
    ::testing::Values(
        entry_case{"bare name", fields(0, "A.TXT", 3, "xyz"), LAYOUT_OK, "A.TXT", false, "xyz"},
        entry_case{"listed directory", fields(1, "A.TXT", 0, "next"), LAYOUT_OK, "GAME\\A.TXT", false, "next"},
        entry_case{"directory ending in a separator", fields(2, "A.TXT", 0), LAYOUT_OK, "DATA\\A.TXT", false, ""},
        entry_case{"index 129: the bare name", fields(129, "A.TXT", 0), LAYOUT_OK, "A.TXT", false, ""},
        entry_case{"index 255: the bare name", fields(255, "A.TXT", 0), LAYOUT_OK, "A.TXT", false, ""},
        entry_case{"name of 12 characters", fields(0, "ABCDEFGH.TXT", 0), LAYOUT_OK, "ABCDEFGH.TXT", false, ""},
        entry_case{"path of 259 characters", fields(3, "ABCDEFGH", 0), LAYOUT_OK, long_dir + "\\ABCDEFGH", false,
                   ""},
        entry_case{"nothing before the entry", "", LAYOUT_END, "", false, ""},
        entry_case{"name cut off", std::string("\0A.T", 4), LAYOUT_BAD_FILE_NAME, "", false, ""},
        // The 13 characters and the byte after them are consumed.
        entry_case{"name of 13 characters", fields(0, "ABCDEFGH.TXTX", 0), LAYOUT_BAD_FILE_NAME, "", false,
                   le32(0)},
        entry_case{"length cut off", std::string("\0A\0\5\0\0", 6), LAYOUT_NO_LENGTH, "", false, ""},
        entry_case{"index above the count", fields(4, "A.TXT", 4, "data"), LAYOUT_BAD_INDEX, "A.TXT", true,
                   "data"},
        entry_case{"index above the count, negative length", fields(4, "A.TXT", -1), LAYOUT_BAD_INDEX, "A.TXT",
                   false, ""},
        entry_case{"negative length", fields(1, "A.TXT", -1), LAYOUT_NEGATIVE_LENGTH, "GAME\\A.TXT", false, ""},
        entry_case{"path of 260 characters", fields(3, "ABCDEFGHI", 2, "zz"), LAYOUT_PATH_TOO_LONG,
                   long_dir + "\\ABCDEFGHI", true, "zz"},
        entry_case{"a \"..\" level", fields(1, "..", 1, "z"), LAYOUT_UNSAFE_PATH, "GAME\\..", true, "z"},
        entry_case{"a \"..\" level before a negative length", fields(0, "..", -5), LAYOUT_UNSAFE_PATH, "..",
                   false, ""}));

TEST(EntryFields, AReadThatFailsIsAReadErrorNotTheEnd) {
    // The offsets fall before the index, right after it, and inside the name once "A." has been
    // delivered.
    for (size_t at : {0, 1, 3}) {
        one_file file(fields(0, "A.TXT", 3, "xyz"));
        // The failure can be set after the open because memory_files looks at these fields on each
        // read.
        file.files.fail_part = 0;
        file.files.fail_at = at;
        layout_entry entry{};
        // Before the index a failure is told from the end; after it the
        // fields are cut off either way.
        layout_result r = layout_read_entry(&file.source, "", 0, &entry);
        EXPECT_EQ(r, at == 0 ? LAYOUT_INDEX_READ_ERROR : LAYOUT_BAD_FILE_NAME) << at;
    }
}

std::string header(int16_t count, const std::string &names) {
    // The cast to unsigned keeps the high byte right for a negative count: -3 is stored as FD FF.
    // The names must bring their own ending zeros.
    return std::string{(char)(count & 0xFF), (char)((uint16_t)count >> 8)} + names;
}

struct header_case {
    const char *what;
    std::string bytes;
    layout_result result;
    int16_t count;
    // Counted from 0, so a refused second name is slot 1.
    int failed_slot;  // checked for a refused name
};

void PrintTo(const header_case &c, std::ostream *os) { *os << c.what; }

class Header : public ::testing::Test, public ::testing::WithParamInterface<header_case> {};

TEST_P(Header, GivesItsResultAndTheSlotThatFailed) {
    const header_case &c = GetParam();
    one_file file(c.bytes);
    // Left unset on purpose of no check: it is read below only after a whole list of two names was
    // accepted.
    char table[LAYOUT_MAX_DIRECTORIES * LAYOUT_DIRECTORY_NAME_CAPACITY];
    int16_t count = 0;
    int failed_slot = -1;
    layout_result r = layout_read_directories(&file.source, table, &count, &failed_slot);
    EXPECT_EQ(r, c.result);
    // Without both bytes of the count there is no value to compare; later refusals still report
    // it, as 65 is in the row with too many directories.
    if (r != LAYOUT_NO_COUNT) {
        EXPECT_EQ(count, c.count);
    }
    if (r == LAYOUT_BAD_DIR_NAME || r == LAYOUT_UNSAFE_DIR) {
        EXPECT_EQ(failed_slot, c.failed_slot);
    }
    if (r == LAYOUT_OK && count == 2) {
        EXPECT_STREQ(table, "A");
        EXPECT_STREQ(table + LAYOUT_DIRECTORY_NAME_CAPACITY, "B\\C");
    }
    if (r != LAYOUT_OK) {
        EXPECT_STRNE(layout_result_words(r), "");
    }
}

// The row with 65 listed has no names behind the count, so its result shows that the count is
// judged before a name is read. A count of -3 is accepted and handed back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, Header,
    ::testing::Values(
        header_case{"two names", header(2, std::string("A\0B\\C\0", 6)), LAYOUT_OK, 2, -1},
        header_case{"a count below 0 lists none", header(-3, "X"), LAYOUT_OK, -3, -1},
        header_case{"empty", "", LAYOUT_NO_COUNT, 0, -1},
        header_case{"one byte", "\1", LAYOUT_NO_COUNT, 0, -1},
        header_case{"65 listed", header(65, ""), LAYOUT_TOO_MANY_DIRS, 65, -1},
        header_case{"second name cut off", header(2, std::string("A\0B", 3)), LAYOUT_BAD_DIR_NAME, 2, 1},
        header_case{"name of 260 characters", header(1, std::string(260, 'D') + '\0'), LAYOUT_BAD_DIR_NAME, 1, 0},
        header_case{"a \"..\" level", header(2, std::string("A\0A\\..\\B\0", 9)), LAYOUT_UNSAFE_DIR, 2, 1},
        header_case{"a drive before \"..\"", header(1, std::string("C:..\0", 5)), LAYOUT_UNSAFE_DIR, 1, 0}));

}  // namespace
