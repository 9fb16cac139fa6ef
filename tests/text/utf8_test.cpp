// UTF-8 read at the edges of each length, and what is not UTF-8: the one
// reader behind names shown, matched and turned into code page 437.
#include <gtest/gtest.h>

#include <string>

#include "text/utf8.h"

namespace {

TEST(Utf8, DecodesWellFormedCharactersAndRefusesTheRest) {
    struct row {
        const char *name;
        // A std::string and not a plain pointer, so that the NUL row holds one real byte; measured
        // as a C string it would be empty.
        std::string bytes;
        size_t length;  // 0: no character begins there
        uint32_t code_point;
    };
    // The overlong rows carry values that fit a shorter form: E0 9F BF would give 0x7FF, which two
    // bytes hold. F4 90 80 80 would give 0x110000, one past the last code point. "\x81" "A" is
    // split because the hex escape would otherwise take in the A.
    const row rows[] = {
        {"ASCII", "A", 1, 'A'},
        {"NUL", std::string(1, '\0'), 1, 0},
        {"lowest of two bytes", "\xC2\x80", 2, 0x80},
        {"highest of two bytes", "\xDF\xBF", 2, 0x7FF},
        {"lowest of three bytes", "\xE0\xA0\x80", 3, 0x800},
        {"last before the surrogates", "\xED\x9F\xBF", 3, 0xD7FF},
        {"first after the surrogates", "\xEE\x80\x80", 3, 0xE000},
        {"highest of three bytes", "\xEF\xBF\xBF", 3, 0xFFFF},
        {"lowest of four bytes", "\xF0\x90\x80\x80", 4, 0x10000},
        {"highest code point", "\xF4\x8F\xBF\xBF", 4, 0x10FFFF},
        {"only the first character", "\xC3\xA9\xC3\xA9", 2, 0xE9},
        {"overlong NUL", "\xC0\x80", 0, 0},
        {"overlong two bytes", "\xC1\xBF", 0, 0},
        {"overlong three bytes", "\xE0\x9F\xBF", 0, 0},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", 0, 0},
        {"surrogate half", "\xED\xA0\x80", 0, 0},
        {"past U+10FFFF", "\xF4\x90\x80\x80", 0, 0},
        {"lead byte past F4", "\xF5\x80\x80\x80", 0, 0},
        {"stray continuation byte", "\x80", 0, 0},
        {"code page byte before ASCII", "\x81" "A", 0, 0},
        {"bad second byte", "\xE2\x28\xAC", 0, 0},
        {"bad third byte", "\xE2\x82\x28", 0, 0},
        {"bad fourth byte", "\xF0\x9F\x98\x28", 0, 0},
    };
    for (const row &r : rows) {
        // No code point has this value, so a right length with nothing stored still fails, even on
        // the NUL row, where a start of 0 would pass.
        uint32_t code_point = 0xFFFFFFFF;
        EXPECT_EQ(utf8_decode(r.bytes.data(), r.bytes.size(), &code_point), r.length) << r.name;
        // Refused rows check the length alone: what code_point then holds is left open.
        if (r.length) {
            EXPECT_EQ(code_point, r.code_point) << r.name;
        }
    }
}

TEST(Utf8, ACharacterCutShortByTheEndIsNone) {
    const std::string euro = "\xE2\x82\xAC";
    uint32_t code_point;
    EXPECT_EQ(utf8_decode(euro.data(), 3, &code_point), 3u);
    // The third byte is still in the buffer, so reading past the given size would return 3 here.
    EXPECT_EQ(utf8_decode(euro.data(), 2, &code_point), 0u);
    EXPECT_EQ(utf8_decode(euro.data(), 0, &code_point), 0u);
}

TEST(Utf8, EveryLengthOfCodePointReadsBackAsWritten) {
    const uint32_t edges[] = {0, 0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF, 0xE9, 0x20AC, 0x1F600};
    // Paired with edges by index: a new edge needs its length at the same place.
    const size_t lengths[] = {1, 1, 2, 2, 3, 3, 4, 4, 2, 3, 4};
    for (size_t i = 0; i < sizeof edges / sizeof edges[0]; ++i) {
        std::string bytes;
        utf8_append(&bytes, edges[i]);
        uint32_t back = 0xFFFFFFFF;
        EXPECT_EQ(bytes.size(), lengths[i]) << std::hex << edges[i];
        EXPECT_EQ(utf8_decode(bytes.data(), bytes.size(), &back), lengths[i]) << std::hex << edges[i];
        EXPECT_EQ(back, edges[i]);
    }
}

}  // namespace
