// The cursor that crosses big files, on big files held in memory: an
// entry's data runs on wherever a big file ends inside it (empty ones too),
// read in pieces of any size, one source read at a time, passed over, or
// read again from where a walk found it; the fields of the next entry are
// found after it; and where the set cannot deliver more, the state and the
// big file say why.
#include <gtest/gtest.h>

#include "memory_source.h"
#include "set/set_cursor.h"
#include "tool_run.h"

namespace {

const std::string first_data = "0123456789";
const std::string second_data = "xyz";
// The first entry's data lies at [data_start, data_end) of the whole set:
// after an empty directory list and its fields.
const size_t data_start = 2 + 1 + 10 + 4;
const size_t data_end = data_start + first_data.size();

// How an entry's data is taken.
enum taking { READ_WHOLE, READ_BY_3, READ_BY_1, READ_SOME, SKIP, READ_AGAIN };
const taking every_taking[] = {READ_WHOLE, READ_BY_3, READ_BY_1, READ_SOME, SKIP, READ_AGAIN};

struct run_on_case {
    const char *what;
    std::vector<size_t> cuts;   // where big files end, in the whole set
    bool second_entry;          // "B" follows the first entry
    int32_t length;             // the first entry's stored length
    std::set<int> open_fails;
    int fail_part;              // reads fail there ...
    size_t fail_at;             // ... from this offset on
    // What the first entry's data gives.
    std::string got;
    set_data_state state;
    int failed_big_file;        // when the state is not SET_DATA_OK
    int first_big_file;
};

void PrintTo(const run_on_case &c, std::ostream *os) { *os << c.what; }

struct walk {
    memory_files files;
    set_cursor cursor;
    explicit walk(const run_on_case &c) {
        set_description s;
        s.entries = {{0, "FIRST.BIN", first_data, c.length}};
        if (c.second_entry) s.entries.push_back({0, "B", second_data, -1});
        s.cuts = c.cuts;
        files.parts = set_parts(s);
        files.open_fails = c.open_fails;
        files.fail_part = c.fail_part;
        files.fail_at = c.fail_at;
        cursor.source = files.source();
    }
};

// Takes the data of the entry whose fields `w` just read; what was read.
std::string take(walk *w, const run_on_case &c, taking how) {
    set_cursor *cursor = &w->cursor;
    set_data_begin(cursor, c.length);
    std::string out;
    char buf[4096];
    switch (how) {
    case READ_WHOLE:
    case READ_BY_3:
    case READ_BY_1: {
        size_t piece = how == READ_WHOLE ? sizeof buf : how == READ_BY_3 ? 3 : 1;
        while (size_t n = set_data_read(cursor, buf, piece)) {
            out.append(buf, n);
            // Fewer only at the end of the data or where it stops.
            if (n < piece) {
                EXPECT_TRUE(cursor->data_left == 0 || set_data_status(cursor) != SET_DATA_OK);
            }
        }
        break;
    }
    case READ_SOME:
        // One source read a call: a short one where a big file ends, with
        // the next one open afterwards.
        while (cursor->data_left > 0 && set_data_status(cursor) == SET_DATA_OK) {
            int before = cursor->current;
            size_t n = set_data_read_some(cursor, buf, sizeof buf);
            out.append(buf, n);
            if (set_data_status(cursor) == SET_DATA_OK && cursor->data_left > 0) {
                EXPECT_EQ(cursor->current, before + 1);
            }
        }
        break;
    case SKIP:
        set_data_skip(cursor);
        break;
    case READ_AGAIN: {
        // Where the walk found the data, read by another cursor of its own,
        // as a decoding thread reads it.
        int big_file = -1;
        uint64_t offset = 0;
        set_data_position(cursor, &big_file, &offset);
        set_data_skip(cursor);
        walk again(c);
        set_data_begin_at(&again.cursor, big_file, offset, c.length);
        while (size_t n = set_data_read(&again.cursor, buf, sizeof buf)) out.append(buf, n);
        EXPECT_EQ(set_data_status(&again.cursor), set_data_status(cursor));
        EXPECT_EQ(set_data_failed_big_file(&again.cursor), set_data_failed_big_file(cursor));
        break;
    }
    }
    return out;
}

class RunOn : public ::testing::TestWithParam<run_on_case> {};

TEST_P(RunOn, DataRunsOnAcrossBigFilesUntilItEndsOrStops) {
    const run_on_case &c = GetParam();
    for (taking how : every_taking) {
        SCOPED_TRACE("taken as " + std::to_string(how));
        walk w(c);
        ASSERT_EQ(set_cursor_open(&w.cursor, 0, 0), PART_OPENED);
        char table[LAYOUT_DIRECTORY_NAME_CAPACITY];
        int16_t count = -1;
        int failed_slot = 0;
        ASSERT_EQ(layout_read_directories(&w.cursor.source, table, &count, &failed_slot), LAYOUT_OK);
        layout_entry entry;
        layout_result why = LAYOUT_OK;
        ASSERT_EQ(set_read_entry(&w.cursor, "", 0, &entry, &why), SET_ENTRY_OK);

        std::string got = take(&w, c, how);
        if (how != SKIP) {
            EXPECT_EQ(got, c.got);
        }
        EXPECT_EQ(set_data_status(&w.cursor), c.state);
        if (c.state != SET_DATA_OK) {
            EXPECT_EQ(set_data_failed_big_file(&w.cursor), c.failed_big_file);
        }
        // Passing over reads nothing, so a failing read may find its
        // first byte elsewhere.
        if (how != SKIP || c.state == SET_DATA_OK) {
            EXPECT_EQ(set_data_first_big_file(&w.cursor), c.first_big_file);
        }
        // Nothing more comes once it stopped.
        char more[4];
        EXPECT_EQ(set_data_read(&w.cursor, more, sizeof more), 0u);
        EXPECT_LE(w.files.open_now, 1);
        if (c.state != SET_DATA_OK) continue;

        // The cursor stands at the next entry, or at the end of the set.
        if (c.second_entry) {
            ASSERT_EQ(set_read_entry(&w.cursor, "", 0, &entry, &why), SET_ENTRY_OK);
            EXPECT_STREQ(entry.file_name, "B");
            set_data_begin(&w.cursor, entry.compressed_length);
            char buf[16];
            EXPECT_EQ(std::string(buf, set_data_read(&w.cursor, buf, sizeof buf)), second_data);
        }
        EXPECT_EQ(set_read_entry(&w.cursor, "", 0, &entry, &why), SET_ENTRY_END);
        EXPECT_EQ(w.cursor.current, (int)c.cuts.size() + 1) << "every big file was read";
    }
}

const std::set<int> none;

INSTANTIATE_TEST_SUITE_P(
    Table, RunOn,
    ::testing::Values(
        run_on_case{"in one big file", {}, true, 10, none, -1, 0, first_data, SET_DATA_OK, -1, 0},
        run_on_case{"over one end", {data_start + 4}, true, 10, none, -1, 0, first_data, SET_DATA_OK, -1, 0},
        run_on_case{"over every byte", {data_start + 1, data_start + 2, data_start + 3, data_start + 4,
                                         data_start + 5, data_start + 6, data_start + 7, data_start + 8,
                                         data_start + 9},
                    true, 10, none, -1, 0, first_data, SET_DATA_OK, -1, 0},
        run_on_case{"ending exactly at a big file's end", {data_end}, true, 10, none, -1, 0, first_data, SET_DATA_OK,
                    -1, 0},
        run_on_case{"ending exactly at the last big file's end", {data_start + 4}, false, 10, none, -1, 0,
                    first_data, SET_DATA_OK, -1, 0},
        run_on_case{"beginning at a big file's start", {data_start}, true, 10, none, -1, 0, first_data, SET_DATA_OK,
                    -1, 1},
        run_on_case{"beginning after an empty big file", {data_start, data_start}, true, 10, none, -1, 0, first_data,
                    SET_DATA_OK, -1, 2},
        run_on_case{"an empty big file in the middle", {data_start + 4, data_start + 4}, true, 10, none, -1, 0,
                    first_data, SET_DATA_OK, -1, 0},
        run_on_case{"three empty big files in the middle", {data_start + 4, data_start + 4, data_start + 4,
                                                             data_start + 4},
                    true, 10, none, -1, 0, first_data, SET_DATA_OK, -1, 0},
        run_on_case{"an empty last big file after the data", {data_end}, false, 10, none, -1, 0, first_data,
                    SET_DATA_OK, -1, 0},
        run_on_case{"running out in the last big file", {}, false, 20, none, -1, 0, first_data, SET_DATA_RAN_OUT,
                    0, 0},
        run_on_case{"running out after an empty last big file", {data_end}, false, 20, none, -1, 0, first_data,
                    SET_DATA_RAN_OUT, 1, 0},
        run_on_case{"running out over two big files", {data_start + 5}, false, 11, none, -1, 0, first_data,
                    SET_DATA_RAN_OUT, 1, 0},
        run_on_case{"a read failure in the next big file", {data_start + 5}, true, 10, none, 1, 2, "0123456",
                    SET_DATA_READ_ERROR, 1, 0},
        run_on_case{"a read failure at the start of the next big file", {data_start + 5}, true, 10, none, 1, 0,
                    "01234", SET_DATA_READ_ERROR, 1, 0},
        run_on_case{"the next big file will not open", {data_start + 5}, true, 10, {1}, -1, 0, "01234",
                    SET_DATA_OPEN_FAILED, 1, 0},
        run_on_case{"an empty big file in the middle will not open", {data_start + 5, data_start + 5}, true, 10, {1},
                    -1, 0, "01234", SET_DATA_OPEN_FAILED, 1, 0},
        run_on_case{"the one after an empty big file will not open", {data_start + 5, data_start + 5}, true, 10, {2},
                    -1, 0, "01234", SET_DATA_OPEN_FAILED, 2, 0}));

TEST(Cursor, FieldsAreFoundAfterEmptyBigFilesAndStopAtOneThatWillNotOpen) {
    set_description s;
    s.entries = {{0, "A", "a", -1}, {0, "B", "b", -1}};
    size_t a_end = 2 + 1 + 2 + 4 + 1;
    s.cuts = {2, a_end, a_end, a_end};  // the header alone, then A, two empty, then B
    for (bool b_opens : {true, false}) {
        memory_files files;
        files.parts = set_parts(s);
        if (!b_opens) files.open_fails = {4};
        set_cursor cursor;
        cursor.source = files.source();
        ASSERT_EQ(set_cursor_open(&cursor, 0, 0), PART_OPENED);
        char table[LAYOUT_DIRECTORY_NAME_CAPACITY];
        int16_t count = -1;
        int failed_slot = 0;
        ASSERT_EQ(layout_read_directories(&cursor.source, table, &count, &failed_slot), LAYOUT_OK);
        layout_entry entry;
        layout_result why = LAYOUT_OK;
        ASSERT_EQ(set_read_entry(&cursor, "", 0, &entry, &why), SET_ENTRY_OK);
        EXPECT_STREQ(entry.file_name, "A");
        EXPECT_EQ(cursor.current, 1);
        set_data_begin(&cursor, entry.compressed_length);
        set_data_skip(&cursor);
        set_entry_result r = set_read_entry(&cursor, "", 0, &entry, &why);
        EXPECT_EQ(cursor.current, 4);
        EXPECT_EQ(files.opened, (std::vector<int>{0, 1, 2, 3, 4}));
        if (!b_opens) {
            EXPECT_EQ(r, SET_ENTRY_OPEN_FAILED);
            EXPECT_STREQ(set_entry_result_words(r), "cannot open");
            continue;
        }
        ASSERT_EQ(r, SET_ENTRY_OK);
        EXPECT_STREQ(entry.file_name, "B");
        set_data_begin(&cursor, entry.compressed_length);
        set_data_skip(&cursor);
        EXPECT_EQ(set_read_entry(&cursor, "", 0, &entry, &why), SET_ENTRY_END);
    }
}

TEST(Cursor, BadFieldsAreTheLayoutReadersWordsAndAreNotPassedOver) {
    set_description s;
    s.entries = {{0, "..", "zz", -1}};
    memory_files files;
    files.parts = set_parts(s);
    set_cursor cursor;
    cursor.source = files.source();
    ASSERT_EQ(set_cursor_open(&cursor, 0, 2), PART_OPENED);  // past the empty header
    layout_entry entry;
    layout_result why = LAYOUT_OK;
    EXPECT_EQ(set_read_entry(&cursor, "", 0, &entry, &why), SET_ENTRY_BAD);
    EXPECT_EQ(why, LAYOUT_UNSAFE_PATH);
    EXPECT_TRUE(layout_can_go_on(why, entry));
    EXPECT_EQ(cursor.current, 0);
}

TEST(Cursor, DataReadAgainStopsWhereItsBigFileWillNotOpenOrIsPastTheLast) {
    struct {
        int big_file;
        set_data_state state;
        int failed_big_file;
    } cases[] = {{1, SET_DATA_OPEN_FAILED, 1}, {2, SET_DATA_RAN_OUT, 1}};
    for (auto &c : cases) {
        memory_files files;
        files.parts = {"abc", "def"};
        files.open_fails = {1};
        set_cursor cursor;
        cursor.source = files.source();
        set_data_begin_at(&cursor, c.big_file, 0, 3);
        char buf[4];
        EXPECT_EQ(set_data_read(&cursor, buf, sizeof buf), 0u);
        EXPECT_EQ(set_data_status(&cursor), c.state) << c.big_file;
        EXPECT_EQ(set_data_failed_big_file(&cursor), c.failed_big_file) << c.big_file;
    }
}

}  // namespace
