// The pattern matcher as a function: the backtracking of "*", what one
// character is (a UTF-8 character, or a byte that begins none), which case
// folds, the sets in brackets and the directories that take what is under
// them. The tool tests show the matcher on a set and on pack's tree; these
// reach the paths no small set lays out.
#include <gtest/gtest.h>

#include "bigfile/pattern.h"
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
        // Letters fold, those of the code page too, by the host layer's key;
        // what is no letter does not.
        {"readme.txt", "README.TXT", true},
        {"caf\xC3\xA9", "CAF\xC3\x89", true},
        {"\xC3\xA4*", "\xC3\x84RGER", true},
        {"\xC3\xBF", "\xC5\xB8", true},
        {"\xCE\xB1", "\xCE\x91", true},
        {"CAF\xC3\x89", "CAF\xC3\x89", true},
        {"\xC3\xA4", "A", false},
        {"{", "[", false},
        {"@", "`", false},
        // A directory of the path takes what lies under it; with its
        // separator, only that.
        {"DOCS", "DOCS\\A\\B.TXT", true},
        {"docs/a", "DOCS\\A\\B.TXT", true},
        {"DOCS/", "DOCS\\B.TXT", true},
        {"DOCS/", "DOCS", false},
        {"DOC", "DOCS\\B.TXT", false},
        {"A\\B.TXT", "DOCS\\A\\B.TXT", false},
        {"*/A", "DOCS\\A\\B.TXT", true},
        {"*.TXT", "A.TXT\\B.BIN", true},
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

TEST(Patterns, ABracketTakesOneCharacterOfItsSetOrOneNotInIt) {
    struct row {
        const char *pattern, *path;
        bool matches;
    };
    const row rows[] = {
        {"[ag]*", "GAME", true},
        {"[ag]*", "BAME", false},
        {"[!ag]*", "BAME", true},
        {"[^ag]*", "AME", false},
        {"LOG[0-9]", "LOG7", true},
        {"LOG[0-9]", "LOGA", false},
        {"[a-c]", "B", true},
        {"[A-C]", "b", true},
        {"[!a-c]", "B", false},
        // A "]" first is itself; a "-" at either end is itself.
        {"[]]", "]", true},
        {"[!]]", "]", false},
        {"[!]]", "A", true},
        {"[a-]", "-", true},
        {"[-a]", "-", true},
        // A "[" that nothing closes is itself.
        {"[", "[", true},
        {"A[B", "A[B", true},
        {"A[B", "AB", false},
        // No escape: "\\" is a separator, and a bracket holds a "*".
        {"[*]", "*", true},
        {"[*]", "A", false},
        {"A[\\]B", "A/B", true},
        {"\\*", "\\X", true},
        // A set of characters beyond ASCII, in either case; a range of code points.
        {"[\xC3\xA4\xC3\xB6]X", "\xC3\x96X", true},
        {"[\xC3\xA0-\xC3\xBE]", "\xC3\x89", true},
        {"[\xC3\xA0-\xC3\xBE]", "Z", false},
        {"[!\xC3\xA4]", "\xC3\x84", false},
        {"[?]", "\xE2\x95\x94", false},
        {"[\xE2\x95\x94]", "\xE2\x95\x94", true},
    };
    for (const row &r : rows) EXPECT_EQ(pattern_matches(r.pattern, r.path), r.matches) << r.pattern << " ~ " << r.path;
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
