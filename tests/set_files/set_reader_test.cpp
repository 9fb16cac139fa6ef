// A set's big files found on the host and read through the byte source over
// them, on real files: an entry's data read whole wherever a big file ends
// inside it (empty big files too), in pieces of any size, the set left at
// the next entry, the same data read again at offsets as a decoding thread
// reads it; and what it tells when a big file is gone or will not read.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "scratch_dir.h"
#include "set_files/set_reader.h"

namespace {

const std::string first_data = "0123456789";
const std::string second_data = "xyz";

// Two entries after an empty directory list: the first one's data begins
// at data_start and ends at data_end.
set_description two_entries() {
    set_description s;
    s.entries = {{0, "FIRST.BIN", first_data, -1}, {0, "B", second_data, -1}};
    return s;
}
const size_t data_start = 2 + 1 + 10 + 4;
const size_t data_end = data_start + 10;

// Reads the current entry's data in pieces of `piece` bytes.
std::string read_data(set_reader *set, int32_t length, size_t piece) {
    set_data_begin(&set->cursor, length);
    std::string out;
    char buf[4096];
    while (size_t n = set_data_read(&set->cursor, buf, piece)) out.append(buf, n);
    return out;
}

// The data of `length` bytes from where a walk found it, read again at
// offsets by a source of its own, as a decoding thread reads it.
std::string read_again(const set_reader *set, int big_file, uint64_t offset, int32_t length,
                       set_data_state *state) {
    big_file_source files;
    set_source_at_offsets(&files, set);
    set_cursor cursor;
    cursor.source = big_file_source_of(&files);
    set_data_begin_at(&cursor, big_file, offset, length);
    std::string out;
    char buf[7];
    while (size_t n = set_data_read(&cursor, buf, sizeof buf)) out.append(buf, n);
    *state = set_data_status(&cursor);
    set_cursor_close(&cursor);
    return out;
}

class SetReader : public ScratchDirTest {
protected:
    set_reader reader;
    // Writes the set into a folder of its own, opens it and reads its
    // (empty) directory list.
    void open(const std::string &name, const set_description &set) {
        ASSERT_EQ(make_directory((dir + "/" + name), 0755), 0);
        write_set(dir + "/" + name, "SET", set);
        int missing = -1, code = 0;
        ASSERT_EQ(set_find(&reader, &tree, (name + "/SET").c_str(), 0, &missing, &code), SET_FOUND);
        ASSERT_TRUE(set_start(&reader));
        char table[LAYOUT_DIRECTORY_NAME_CAPACITY];
        int16_t count = -1;
        int failed_slot = 0;
        ASSERT_EQ(layout_read_directories(&reader.cursor.source, table, &count, &failed_slot), LAYOUT_OK);
        ASSERT_EQ(count, 0);
    }
    void TearDown() override {
        set_close(&reader);
        ScratchDirTest::TearDown();
    }
};

TEST_F(SetReader, DataRunsOnAcrossEveryBigFileEnd) {
    for (size_t cut = data_start; cut <= data_end; ++cut) {
        for (bool empty_between : {false, true}) {
            for (size_t piece : {1, 3, 4096}) {
                std::string name = "c" + std::to_string(cut) + (empty_between ? "e" : "") + std::to_string(piece);
                SCOPED_TRACE(name);
                set_description s = two_entries();
                s.cuts = empty_between ? std::vector<size_t>{cut, cut} : std::vector<size_t>{cut};
                open(name, s);
                ASSERT_EQ(set_count(&reader), empty_between ? 3 : 2);

                layout_entry entry;
                layout_result why = LAYOUT_OK;
                ASSERT_EQ(set_read_entry(&reader.cursor, "", 0, &entry, &why), SET_ENTRY_OK);
                int big_file = -1;
                uint64_t offset = 0;
                set_data_position(&reader.cursor, &big_file, &offset);
                EXPECT_EQ(read_data(&reader, entry.compressed_length, piece), first_data);
                EXPECT_EQ(set_data_status(&reader.cursor), SET_DATA_OK);
                set_data_state again = SET_DATA_READ_ERROR;
                EXPECT_EQ(read_again(&reader, big_file, offset, entry.compressed_length, &again), first_data);
                EXPECT_EQ(again, SET_DATA_OK);
                // Data that begins right after a big file ends lies in the
                // first one that is not empty.
                int first = cut > data_start ? 0 : empty_between ? 2 : 1;
                EXPECT_EQ(set_data_first_big_file(&reader.cursor), first);

                ASSERT_EQ(set_read_entry(&reader.cursor, "", 0, &entry, &why), SET_ENTRY_OK);
                EXPECT_STREQ(entry.file_name, "B");
                EXPECT_EQ(read_data(&reader, entry.compressed_length, piece), second_data);
                EXPECT_EQ(set_read_entry(&reader.cursor, "", 0, &entry, &why), SET_ENTRY_END);
                set_close(&reader);
            }
        }
    }
}

TEST_F(SetReader, SkippingCrossesBigFilesToo) {
    set_description s = two_entries();
    s.cuts = {data_start + 1, data_start + 1, data_start + 4, data_end - 1};
    open("skip", s);
    layout_entry entry;
    layout_result why = LAYOUT_OK;
    ASSERT_EQ(set_read_entry(&reader.cursor, "", 0, &entry, &why), SET_ENTRY_OK);
    set_data_begin(&reader.cursor, entry.compressed_length);
    char two[2];
    ASSERT_EQ(set_data_read(&reader.cursor, two, 2), 2u);
    set_data_skip(&reader.cursor);
    EXPECT_EQ(set_data_status(&reader.cursor), SET_DATA_OK);
    ASSERT_EQ(set_read_entry(&reader.cursor, "", 0, &entry, &why), SET_ENTRY_OK);
    EXPECT_EQ(read_data(&reader, entry.compressed_length, 4096), second_data);
}

struct stop_case {
    const char *what;
    int32_t length;                   // the first entry's stored length
    void (*spoil)(const std::string &folder);  // after the set was found
    std::string got;
    set_data_state state;
    int error;  // the system's reason the source gives (0 for data that runs out)
};

void PrintTo(const stop_case &c, std::ostream *os) { *os << c.what; }

class DataStops : public SetReader, public ::testing::WithParamInterface<stop_case> {};

TEST_P(DataStops, WhereTheSetCannotDeliverMore) {
    const stop_case &c = GetParam();
    if (c.state == SET_DATA_READ_ERROR) SKIP_ON_WINDOWS("needs /proc/self/mem, a file whose reads fail");
    set_description s;
    s.entries = {{0, "FIRST.BIN", first_data, c.length}};
    s.cuts = {data_start + 5};
    open("stop", s);
    if (c.spoil) c.spoil(dir + "/stop");
    layout_entry entry;
    layout_result why = LAYOUT_OK;
    ASSERT_EQ(set_read_entry(&reader.cursor, "", 0, &entry, &why), SET_ENTRY_OK);
    EXPECT_EQ(read_data(&reader, entry.compressed_length, 4096), c.got);
    EXPECT_EQ(set_data_status(&reader.cursor), c.state);
    EXPECT_EQ(set_data_failed_big_file(&reader.cursor), 1);
    if (c.state != SET_DATA_RAN_OUT) {
        EXPECT_EQ(reader.cursor.error, c.error);
    }
    set_data_skip(&reader.cursor);  // returns at once: nothing more can be had
}

INSTANTIATE_TEST_SUITE_P(
    Table, DataStops,
    ::testing::Values(
        stop_case{"longer than the set", 20, nullptr, first_data, SET_DATA_RAN_OUT, 0},
        stop_case{"next big file gone", 10, [](const std::string &f) { unlink((f + "/SET.001").c_str()); },
                  "01234", SET_DATA_OPEN_FAILED, ENOENT},
        stop_case{"next big file unreadable",
                  10,
                  [](const std::string &f) {
                      // Reads fail without an end of file: the process's own
                      // memory, whose first page is never mapped.
                      unlink((f + "/SET.001").c_str());
                      make_symlink("/proc/self/mem", (f + "/SET.001"));
                  },
                  "01234", SET_DATA_READ_ERROR, EIO}));

TEST_F(SetReader, AMissingBigFileBetweenEntriesStopsTheWalk) {
    set_description s = two_entries();
    s.cuts = {data_end};
    open("gone", s);
    unlink((dir + "/gone/SET.001").c_str());
    layout_entry entry;
    layout_result why = LAYOUT_OK;
    ASSERT_EQ(set_read_entry(&reader.cursor, "", 0, &entry, &why), SET_ENTRY_OK);
    EXPECT_EQ(read_data(&reader, entry.compressed_length, 4096), first_data);
    set_entry_result r = set_read_entry(&reader.cursor, "", 0, &entry, &why);
    EXPECT_EQ(r, SET_ENTRY_OPEN_FAILED);
    EXPECT_STREQ(set_entry_result_words(r), "cannot open");
    EXPECT_EQ(reader.cursor.current, 1);
}

}  // namespace
