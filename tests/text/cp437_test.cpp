// Names in code page 437 to UTF-8 and back.
#include <gtest/gtest.h>

#include "text/cp437.h"

namespace {

TEST(Cp437, EveryByteRoundTripsThroughUtf8) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += (char)b;
    std::string utf8 = cp437_to_utf8(all);
    std::string back;
    ASSERT_TRUE(utf8_to_cp437(utf8, &back));
    EXPECT_EQ(back, all);
    // ASCII stays as it is; each byte from 0x80 up is one character of two
    // or three bytes.
    EXPECT_EQ(utf8.substr(0, 127), all.substr(0, 127));
    EXPECT_EQ(cp437_to_utf8("X\x81\xE1.TXT"), "X\xC3\xBC\xC3\x9F.TXT");      // Xüß.TXT
    EXPECT_EQ(cp437_to_utf8("\xC9\xCD\xBB"), "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97");  // ╔═╗
    EXPECT_EQ(cp437_to_utf8("\xFF"), "\xC2\xA0");  // no-break space
}

TEST(Cp437, NamesWithoutAFormOrNotUtf8AreRefusedWithTheFirstBadCharacter) {
    struct row {
        const char *name, *utf8, *bad;
    };
    const row rows[] = {
        {"euro sign", "PRICE\xE2\x82\xAC.TXT", "\xE2\x82\xAC"},
        {"CJK after a good accent", "\xC3\xA9\xE6\x97\xA5.TXT", "\xE6\x97\xA5"},
        {"four-byte character", "A\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"stray continuation byte", "A\x80" "B", "\x80"},
        {"a byte that starts nothing", "\xFF", "\xFF"},
        {"overlong form of NUL", "\xC0\x80", "\xC0"},
        {"cut off at the end", "AB\xE2\x82", "\xE2"},
        {"surrogate half", "\xED\xA0\x80", "\xED"},
    };
    for (const row &r : rows) {
        std::string stored, bad;
        EXPECT_FALSE(utf8_to_cp437(r.utf8, &stored, &bad)) << r.name;
        EXPECT_EQ(bad, r.bad) << r.name;
    }
}

}  // namespace
