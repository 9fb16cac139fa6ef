// Names from the file system and the command line, with terminal controls
// in them, through the messages of every command: a set's name and its big
// files', a tree's paths, an output directory, a pattern, a command. Each
// is shown with its controls as \xNN, and nothing a terminal acts on (a C0
// control but the line feed, DEL, a C1 control raw or in UTF-8, a
// bidirectional control) is ever printed raw. (Names stored in a set:
// names_test.cpp.)
#include <filesystem>
#include <functional>

#include "bigfile_fixture.h"

namespace {

// Where `text` holds a byte a terminal would act on, or npos. Written here
// apart from the tool's escaping: UTF-8 is decoded by hand, two and three
// bytes long, which is what C1 and the bidirectional controls take.
size_t raw_control_at(const std::string &text) {
    for (size_t i = 0; i < text.size();) {
        unsigned char c = (unsigned char)text[i];
        auto follows = [&](size_t k) { return i + k < text.size() && ((unsigned char)text[i + k] & 0xC0) == 0x80; };
        if (c < 0x80) {
            if ((c < 0x20 && c != '\n') || c == 0x7F) return i;
            ++i;
        } else if ((c & 0xE0) == 0xC0 && follows(1)) {
            uint32_t cp = (uint32_t)(c & 0x1F) << 6 | ((unsigned char)text[i + 1] & 0x3F);
            if (cp >= 0x80 && cp <= 0x9F) return i;
            i += 2;
        } else if ((c & 0xF0) == 0xE0 && follows(1) && follows(2)) {
            uint32_t cp = (uint32_t)(c & 0x0F) << 12 | (uint32_t)((unsigned char)text[i + 1] & 0x3F) << 6 |
                          ((unsigned char)text[i + 2] & 0x3F);
            if ((cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069)) return i;
            i += 3;
        } else {
            if (c <= 0x9F) return i;  // a C1 control as a raw byte
            ++i;
        }
    }
    return std::string::npos;
}

struct hostile {
    const char *what;
    std::string bytes;  // put into a name
    std::string shown;  // as every message shows it
};

const hostile hostiles[] = {
    {"an OSC that retitles the terminal", "\x1B]0;OWNED\x07", "\\x1B]0;OWNED\\x07"},
    {"a CSI that clears the screen", "\x1B[2J", "\\x1B[2J"},
    {"BEL", "\x07", "\\x07"},
    {"a line feed", "\n", "\\x0A"},
    {"DEL", "\x7F", "\\x7F"},
    {"C1 as a raw byte", "\x9B" "2J", "\\x9B2J"},
    {"C1 in UTF-8", "\xC2\x9B" "2J", "\\xC2\\x9B2J"},
    {"a right-to-left override", "\xE2\x80\xAE", "\\xE2\\x80\\xAE"},
    {"UTF-8 cut off before a C1 byte", "\xE2\x80", "\xE2\\x80"},
    {"bytes that are no UTF-8", "\xFF\xFE", "\xFF\xFE"},
};

class HostilePaths : public BigfileTest {
protected:
    // Two big files of a good entry and a bad one, under `name`.
    void write_two_entry_set(const std::string &name) {
        set_description set;
        set.entries = {{0, "GOOD", literal_stream(prose(200))}, {0, "BAD", literal_stream(prose(300)).substr(0, 40)}};
        set.cuts = {set_stream(set).size() - 10};  // BAD's data runs on into .001
        write_set(work, name, set);
    }
};

TEST_F(HostilePaths, EveryMessageShowsTheirControlsEscaped) {
    SKIP_ON_WINDOWS("a name is UTF-16 there: controls and bytes that are not UTF-8 cannot name every file");
    struct command_case {
        const char *what;
        std::function<std::vector<std::string>(const std::string &h)> args;  // after setting up with h
        std::function<std::string(const std::string &e)> expected;         // a line, given h escaped
    };
    const command_case cases[] = {
        {"list of a set that is not there", [](auto &h) { return std::vector<std::string>{"list", "S" + h}; },
         [](auto &e) { return "bigfile: no big file S" + e + ".000: No such file or directory\n"; }},
        {"test of a set that is not there", [](auto &h) { return std::vector<std::string>{"test", "S" + h}; },
         [](auto &e) { return "bigfile: no big file S" + e + ".000: No such file or directory\n"; }},
        {"test of a set of that name", [](auto &h) { return std::vector<std::string>{"test", "T" + h}; },
         [](auto &e) { return "T" + e + ": 2 entries, 1 bad\n"; }},
        {"test of a bad entry in a big file of that name", [](auto &h) { return std::vector<std::string>{"test", "T" + h}; },
         [](auto &e) { return "bad entry 2, BAD (data in T" + e + ".000): "; }},
        {"list of a set of that name", [](auto &h) { return std::vector<std::string>{"list", "T" + h}; },
         [](auto &) { return std::string(""); }},
        {"extract of a set of that name", [](auto &h) { return std::vector<std::string>{"extract", "T" + h, "-C", "../x"}; },
         [](auto &) { return std::string("BAD: "); }},
        {"extract into a directory that is a file",
         [](auto &h) { return std::vector<std::string>{"extract", "T" + h, "-C", "../file" + h + "/d"}; },
         [](auto &e) { return "../file" + e; }},
        {"a pattern that matches none", [](auto &h) { return std::vector<std::string>{"list", "T" + h, "*" + h}; },
         [](auto &e) { return "bigfile: no entry matches *" + e + "\n"; }},
        {"pack of a tree that is not there", [](auto &h) { return std::vector<std::string>{"pack", "P", "../no" + h}; },
         [](auto &e) { return "bigfile: cannot pack ../no" + e + ": No such file or directory\n"; }},
        {"pack into a directory that is not there",
         [](auto &h) { return std::vector<std::string>{"pack", "../no" + h + "/P", "../tree"}; },
         [](auto &e) { return "bigfile: cannot write the set into ../no" + e + ": No such file or directory\n"; }},
        {"pack of a tree with that name in it", [](auto &) { return std::vector<std::string>{"pack", "P", "../bad"}; },
         [](auto &e) { return "../bad/F" + e; }},
        {"a command of that name", [](auto &h) { return std::vector<std::string>{"L" + h}; },
         [](auto &e) { return "bigfile: unknown command \"L" + e + "\"\n"; }},
    };
    for (const hostile &h : hostiles) {
        for (const auto &top : std::filesystem::directory_iterator(root))
            if (top.path().filename() != "tmp") remove_tree(from_path(top.path()));
        fresh("work");
        write_two_entry_set("T" + h.bytes);
        write_file(root + "/file" + h.bytes, "a file");
        make_tree(fresh("tree"), {{"A.TXT", "a"}});
        make_tree(fresh("bad"), {{"F" + h.bytes, "b"}});
        for (const command_case &c : cases) {
            SCOPED_TRACE(std::string(h.what) + ": " + c.what);
            run_result r = bigfile(c.args(h.bytes));
            std::string all = r.out + r.err;
            size_t at = raw_control_at(all);
            EXPECT_EQ(at, std::string::npos) << "a raw control at " << at << " of:\n" << all;
            EXPECT_NE(all.find(c.expected(h.shown)), std::string::npos) << all;
            remove_tree(root + "/x");
        }
    }
}

}  // namespace
