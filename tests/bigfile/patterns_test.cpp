// The pattern matcher as a function: the backtracking of "*", what one
// character is (a UTF-8 character, or a byte that begins none) and which
// case folds. The tool tests show the matcher on a set; these reach the
// paths no small set lays out.
#include <gtest/gtest.h>

#include "bigfile/read/selection.h"

namespace {

TEST(Patterns, MatchTheWholePathWithStarsBacktracking) {
    struct row {
        const char *pattern, *path;
        bool matches;
    };
    const row rows[] = {
        {"", "", true},
        {"", "A", false},
        {"*", "", true},
        {"**", "A\\B", true},
        {"?", "", false},
        {"A*", "A", true},
        {"*A", "BA", true},
        {"*A", "AB", false},
        // The first "*" must give back what the second one needs.
        {"*A*B", "XAYAB", true},
        {"*A*B", "XBYAB", true},
        {"*A*B", "XBYA", false},
        {"*AB*AB", "ABAB", true},
        {"*AB*AB", "ABA", false},
        {"A*B*C", "AXBYC", true},
        {"A*B*C", "AXBYCD", false},
        {"A*B*C*", "AXBYCD", true},
        {"*.TXT", "A.TXT.BAK", false},
        {"*.TXT", "A.TXT.TXT", true},
        // A long run of near misses still ends, and with the right answer.
        {"*A*A*A*A*A*A*A*A*B", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", false},
        {"*A*A*A*A*A*A*A*A*B", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAB", true},
        // Separators are one; "*" and "?" cross them.
        {"A/B", "A\\B", true},
        {"A\\B", "A/B", true},
        {"A?B", "A\\B", true},
        {"*", "A\\B\\C", true},
        // ASCII letters fold; other characters, and the code page's, do not.
        {"readme.txt", "README.TXT", true},
        {"caf\xC3\xA9", "CAF\xC3\x89", false},
        {"CAF\xC3\x89", "CAF\xC3\x89", true},
        {"[", "{", false},
        {"@", "`", false},
    };
    for (const row &r : rows) EXPECT_EQ(pattern_matches(r.pattern, r.path), r.matches) << r.pattern << " ~ " << r.path;
}

TEST(Patterns, AQuestionMarkTakesOneCharacterOfUtf8OrAByteThatBeginsNone) {
    struct row {
        const char *what, *pattern, *path;
        bool matches;
    };
    const row rows[] = {
        {"two bytes", "?", "\xC3\xA9", true},
        {"three bytes", "?", "\xE2\x95\x94", true},
        {"four bytes", "?", "\xF0\x9F\x98\x80", true},
        {"one character is not two", "??", "\xC3\xA9", false},
        {"a code page byte", "?", "\x82", true},
        {"a code page byte and ASCII", "??", "\x82" "A", true},
        {"a sequence cut off is its bytes", "??", "\xC3", false},
        {"a sequence cut off at the end", "A?", "A\xC3", true},
        {"overlong form: two bytes", "??", "\xC0\x80", true},
        {"surrogate half: three bytes", "???", "\xED\xA0\x80", true},
        {"a star gives back a whole character", "*?", "\xE2\x95\x94", true},
        {"a character is matched whole", "\xC3\xA9*", "\xC3\xA8", false},
        {"a stray byte in the pattern", "A\x82", "A\x82", true},
    };
    for (const row &r : rows) EXPECT_EQ(pattern_matches(r.pattern, r.path), r.matches) << r.what;
}

TEST(Patterns, ASelectionNotesEachPatternThatMatchesEvenWhenExcluded) {
    selection s;
    selection_setup(&s, {"*.TXT", "B*", "NONE"}, {"*B*"});
    EXPECT_TRUE(selection_active(&s));
    EXPECT_TRUE(selection_takes(&s, "A.TXT"));
    EXPECT_FALSE(selection_takes(&s, "B.TXT"));
    EXPECT_FALSE(selection_takes(&s, "C.BIN"));
    EXPECT_EQ(s.matched, (std::vector<bool>{true, true, false}));

    selection everything;
    selection_setup(&everything, {}, {});
    EXPECT_FALSE(selection_active(&everything));
    EXPECT_TRUE(selection_takes(&everything, "ANY\\PATH"));
    selection_setup(&everything, {}, {"*.BAK"});
    EXPECT_TRUE(selection_active(&everything));
    EXPECT_FALSE(selection_takes(&everything, "A.BAK"));
    EXPECT_TRUE(selection_takes(&everything, "A.TXT"));
}

}  // namespace
