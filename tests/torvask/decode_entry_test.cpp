// Decoding a staged entry: what a bad entry leaves behind, and the set kept.
#include "set_fixture.h"
#include "trace.h"

namespace {

// Repeats the sentence until it covers n characters, then cuts it to exactly n, so a shorter text
// is a prefix of a longer one.
std::string text(size_t n) {
    std::string s;
    while (s.size() < n) s += "The quick brown fox jumps over the lazy dog. ";
    s.resize(n);
    return s;
}

struct BadEntry {
    const char *what;
    std::string data;
    bool some_output;  // the destination keeps a non-empty prefix
};

void PrintTo(const BadEntry &c, std::ostream *os) { *os << c.what; }

class BadEntries : public SetTest, public ::testing::WithParamInterface<BadEntry> {};

TEST_P(BadEntries, StopTheRunAndRemoveTheTemporaryFile) {
    const BadEntry &c = GetParam();
    set_description set;
    // GOOD shows that earlier results survive, and NEVER that no entry after the bad one is
    // reached.
    set.entries = {{0, "GOOD", literal_stream("good")}, {0, "BAD", c.data}, {0, "NEVER", literal_stream("x")}};
    write_set(work, "G", set);
    std::string before = read_file(at("G.000"));
    run_result r = torvask({"G", "1"});
    EXPECT_EQ(r.out, "Uncompressing GOOD\nUncompressing BAD\nERROR - could not uncompress compressed file -> BAD\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(path_exists(temp_file()));
    EXPECT_EQ(read_file(at("G.000")), before);
    EXPECT_EQ(read_file(at("GOOD")), "good");
    EXPECT_FALSE(path_exists(at("NEVER")));
    // The destination was created and keeps what was decoded before the stop.
    std::string left = read_file(at("BAD"));
    if (c.some_output) {
        EXPECT_FALSE(left.empty());
        // Where decoding stopped is not fixed: a prefix of any length from 1 to 5000 passes.
        EXPECT_EQ(left, text(5000).substr(0, left.size()));
    } else {
        EXPECT_EQ(left, "");
    }
}

// The two cut cases shorten this stream, one by its last two bytes, the other to half, so some
// text decodes before the data runs out.
const std::string whole = literal_stream(text(5000));

INSTANTIATE_TEST_SUITE_P(
    Table, BadEntries,
    ::testing::Values(BadEntry{"empty", "", false}, BadEntry{"four bytes", std::string("\x00\x06\x01\xFF", 4), false},
                      BadEntry{"dictionary byte 7", std::string("\x01\x07\x00\x00\x00\x00", 6), false},
                      BadEntry{"literal byte 2", std::string("\x02\x06\x00\x00\x00\x00", 6), false},
                      BadEntry{"cut before its end code", whole.substr(0, whole.size() - 2), true},
                      BadEntry{"cut in half", whole.substr(0, whole.size() / 2), true}),
    [](const auto &info) {
        std::string n = info.param.what;
        // googletest takes only letters, digits and underscores in these names, so "four bytes"
        // becomes four_bytes.
        for (auto &ch : n) if (!isalnum((unsigned char)ch)) ch = '_';
        return n;
    });

TEST_F(SetTest, BytesAfterTheEndCodeAreIgnored) {
    set_description set;
    // B decodes only if the run goes on behind A's 14 extra bytes and not right behind its end
    // code.
    set.entries = {{0, "A", literal_stream("abc") + "trailing bytes"}, {0, "B", literal_stream("b")}};
    write_set(work, "G", set);
    run_result r = torvask({"G", "1"});
    EXPECT_EQ(r.out, "Uncompressing A\nUncompressing B\nAll done!\n\n");
    EXPECT_EQ(read_file(at("A")), "abc");
    EXPECT_EQ(read_file(at("B")), "b");
}

TEST_F(SetTest, ADestinationInAMissingDirectoryCannotBeOpened) {
    set_description set;
    set.entries = {{0, "NOWHERE\\A", literal_stream("a")}};
    write_set(work, "G", set);
    run_result r = torvask({"G", "1"});
    // No Uncompressing line comes first: the destination is opened before the entry is announced.
    EXPECT_EQ(r.out, "Could not open destination file -> NOWHERE\\A\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(path_exists(at("G.000")));
}

TEST_F(SetTest, AFailedDeletionAfterABadEntryIsReportedAndTheRunStillFails) {
    set_description set;
    // The size 6 is needed because the first byte is zero; without it the string would be empty.
    set.entries = {{0, "BAD", std::string("\x00\x07\x00\x00\x00\x00", 6)}};
    write_set(work, "G", set);
    std::string trace = root + "/trace";
    // A first run, failing at the bad entry, gives the number of its delete call. The second run
    // is told to fail the call of that number, so both must reach the deletion after equally many
    // calls.
    ASSERT_EQ(torvask({"G", "1"}, {{"TORVASK_TRACE_CALLS", trace}}).status, 1);
    unsigned long deletion = 0;
    for (auto &call : read_trace(trace))
        if (call.service == "delete") deletion = call.number;
    ASSERT_NE(deletion, 0u);
    write_set(work, "G", set);
    run_result r = torvask({"G", "1"}, {{"TORVASK_FAIL_CALL", std::to_string(deletion)}});
    EXPECT_EQ(r.out, "Uncompressing BAD\nERROR - could not uncompress compressed file -> BAD\n"
                     "Could not delete temporary working file: " + temp_file() + "\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(path_exists(temp_file()));
}

}  // namespace
