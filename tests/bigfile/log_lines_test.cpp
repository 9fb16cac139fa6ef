// libfuse's messages taken as whole lines whatever pieces they come in, so
// that mount writes each at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bigfile/mount/log_lines.h"

namespace {

// Text is held back until its newline arrives, and what never gets one comes out only through
// log_lines_rest.
TEST(LogLines, PiecesBecomeWholeLinesAndTheRestALastOne) {
    struct Case {
        const char *what;
        std::vector<std::string> pieces;
        // Without their newlines, so a lone "\n" gives one empty line, not none.
        std::vector<std::string> lines;  // each piece's lines, in order
        std::string rest;
    } cases[] = {
        {"a line at once", {"fuse: failed to open /dev/fuse: Permission denied\n"},
         {"fuse: failed to open /dev/fuse: Permission denied"}, ""},
        {"the text, then its newline", {"fuse: device not found", "\n"}, {"fuse: device not found"}, ""},
        {"a line in three calls", {"fuse: unknown option(s): `", "-o ", "x'\n"}, {"fuse: unknown option(s): `-o x'"}, ""},
        {"two lines and the start of a third", {"one\ntwo\nthr", "ee\n"}, {"one", "two", "three"}, ""},
        {"an empty line", {"\n"}, {""}, ""},
        {"no newline at all", {"fuse: warning", ": cut"}, {}, "fuse: warning: cut"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new one for each case, since it carries unfinished text from one call to the next.
        log_lines l;
        std::vector<std::string> lines;
        // One piece may complete several lines or none: "one\ntwo\nthr" gives two and keeps "thr",
        // which "ee\n" then completes as "three".
        for (const std::string &piece : c.pieces)
            for (std::string &line : log_lines_add(&l, piece)) lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(log_lines_rest(&l), c.rest);
        EXPECT_EQ(log_lines_rest(&l), "") << "the rest is taken once";
    }
}

}  // namespace
