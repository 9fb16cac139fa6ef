// Names made safe for the text and JSON output, as functions: what a
// terminal counts as one character, the JSON escapes of every byte, and the
// ratio list prints, exact at any size.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "bigfile/read/json.h"
#include "bigfile/read/ratio.h"
#include "bigfile/report.h"

namespace {

TEST(Escaping, TheWidthCountsCharactersAsTheTerminalShowsThem) {
    struct row {
        const char *what;
        std::string shown;
        size_t width;
    };
    const row rows[] = {
        {"ASCII", "A.TXT", 5},
        {"two and three bytes", "\xC3\xBC\xC3\x9F\xE2\x95\x94", 3},
        {"four bytes", "\xF0\x9F\x98\x80" "A", 2},
        {"escapes are their characters", "\\x01B", 5},
        {"a byte that begins none", "\x81\xE1.TXT", 6},
        {"a sequence cut off", "A\xE2\x82", 3},
        {"a surrogate half is three bytes", "\xED\xA0\x80", 3},
        {"up to a NUL", std::string("AB\0CD", 5), 2},
    };
    for (const row &r : rows) EXPECT_EQ(shown_width(r.shown), r.width) << r.what;
    EXPECT_EQ(padded("\xC3\xBC", 3), "\xC3\xBC  ");
    EXPECT_EQ(padded("LONGER", 3), "LONGER");
}

TEST(Escaping, JsonStringsAreAsciiAndGiveBackEveryByte) {
    std::string all;
    for (int b = 1; b < 256; ++b) all += (char)b;
    std::string json = json_string(all);
    // Read back by the rules of JSON, \u00XX being the byte XX.
    std::string back;
    for (size_t i = 1; i + 1 < json.size(); ++i) {
        unsigned char c = (unsigned char)json[i];
        ASSERT_TRUE(c >= 0x20 && c < 0x7F) << "byte " << (int)c << " at " << i;
        ASSERT_NE(c, '"') << "an unescaped quote at " << i;
        if (c != '\\') {
            back += (char)c;
            continue;
        }
        char kind = json[++i];
        if (kind == 'u') {
            back += (char)std::stoi(json.substr(i + 1, 4), nullptr, 16);
            i += 4;
        } else {
            ASSERT_TRUE(kind == '"' || kind == '\\') << kind;
            back += kind;
        }
    }
    EXPECT_EQ(json.front(), '"');
    EXPECT_EQ(json.back(), '"');
    EXPECT_EQ(back, all);
}

TEST(Escaping, JsonNamesAreTheCodePageReadingOrTheBytes) {
    EXPECT_EQ(json_name("A\x81\"\\\x01.TXT", false), "\"A\xC3\xBC\\\"\\\\\\u0001.TXT\"");
    EXPECT_EQ(json_name("A\x81\x7F", true), "\"A\\u0081\\u007f\"");
    EXPECT_EQ(json_name("", false), "\"\"");
}

TEST(Escaping, TheRatioIsExactAtAnySizeWithHalvesAwayFromZero) {
    struct row {
        const char *what;
        uint64_t compressed, decoded;
        const char *shown;
    };
    const row rows[] = {
        {"nothing to compare with", 5, 0, "-"},
        {"nothing stored", 0, 7, "100%"},
        {"nothing saved", 7, 7, "0%"},
        {"a half", 131, 200, "35%"},
        {"a half below zero", 201, 200, "-1%"},
        {"just under a half", 1001, 2000, "50%"},
        // 200 x the size is past 64 bits, and 0.5% less one byte is a
        // ratio a double would round up.
        {"just under a half at 9e18", 9000000000000000000ull - 45000000000000000ull + 1, 9000000000000000000ull, "0%"},
        {"a half at 9e18", 9000000000000000000ull - 45000000000000000ull, 9000000000000000000ull, "1%"},
        {"the largest entry of one byte", UINT32_MAX, 1, "-429496729400%"},
        {"the largest size", 0, UINT64_MAX, "100%"},
        {"a byte of the largest size", 1, UINT64_MAX, "100%"},
    };
    for (const row &r : rows) EXPECT_EQ(ratio_shown(r.compressed, r.decoded), r.shown) << r.what;
}

}  // namespace
