// pack --exclude matches with fnmatch(3) on POSIX and with the host layer's
// own matcher on Windows: the two must agree on every pattern.
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "host/wildcard.h"

// Holds host_wildcard_match_bytes to the answer of fnmatch, so no expected result is written down:
// a fixed table and then random strings go through both. With flags 0, * and ? also match a slash,
// and a backslash quotes the next byte.
static void expect_agree(const std::string &pattern, const std::string &text) {
    bool expected = fnmatch(pattern.c_str(), text.c_str(), 0) == 0;
    EXPECT_EQ(host_wildcard_match_bytes(pattern.c_str(), text.c_str()), expected)
        << "pattern \"" << pattern << "\" text \"" << text << "\"";
}

TEST(Wildcards, AgreeWithTheShellOnHandPickedCases) {
    // A ] right after [ or [! is a member and closes nothing, so []] matches the text ].
    const char *patterns[] = {"*", "*.H", "SRC/*", "*/*.CPP", "?", "??X", "[abc]", "[!abc]", "[^a]x", "[a-c]*",
                              "[]]", "[!]]", "[", "a[", "a[b", "\\*", "a\\", "\\[a]", "*a*b*c", "**", "[z-a]",
                              "[a-]", "[-a]", "a*", "*a", "a?*", "[\\]]", ""};
    const char *texts[] = {"", "a", "b", "x", "ax", "]", "[", "*", "-", "a[", "a[b", "\\", "a\\",
                           "SRC/MAIN.CPP", "SRC/TOOL/MAIN.CPP", "DOCS/FORMAT.H", "abc", "aXbYc", "ba", "[a]"};
    for (const char *p : patterns)
        for (const char *t : texts) expect_agree(p, t);
}

TEST(Wildcards, AgreeWithTheShellOnRandomPatterns) {
    std::mt19937 random(14);
    // Few distinct bytes and lengths of 0 to 6 keep chance matches frequent, so both answers get
    // tested.
    const std::string pattern_bytes = "ab*?[]!-\\/", text_bytes = "ab/-]![\\*";
    for (int round = 0; round < 200000; ++round) {
        std::string pattern, text;
        for (int i = (int)(random() % 7); i > 0; --i) pattern += pattern_bytes[random() % pattern_bytes.size()];
        for (int i = (int)(random() % 7); i > 0; --i) text += text_bytes[random() % text_bytes.size()];
        expect_agree(pattern, text);
        // EXPECT_EQ does not end the loop, so one broken rule could print thousands of mismatches.
        if (HasFailure()) return;
    }
}
