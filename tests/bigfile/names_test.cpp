// Names shown safely: list, test and extract, read through a pipe, show a
// stored name in code page 437 as UTF-8 with its C0 controls and DEL as
// \xNN; with --raw-names they show every byte of a control or a
// bidirectional control as \xNN and the rest as stored, and the JSON keeps
// the exact bytes.
#include <set>

#include "bigfile_fixture.h"

namespace {

// The JSON form of a name, made here independently of the tool.
std::string json_of(const std::string &bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        char esc[8];
        snprintf(esc, sizeof esc, "\\u%04x", c);
        out += c < 0x20 || c >= 0x7F ? std::string(esc) : std::string(1, (char)c);
    }
    return out + "\"";
}

class Names : public BigfileTest {};

TEST_F(Names, ControlsAreShownAsBytesAndTheRestInUtf8OrAsStored) {
    struct Case {
        const char *what;
        std::string name;   // as stored
        std::string shown;  // in the text output with --raw-names
        std::string utf8;   // in the text output without it
    } cases[] = {
        {"C0: escape", "A\x1B[2J", "A\\x1B[2J", "A\\x1B[2J"},
        {"C0: newline", "A\nB", "A\\x0AB", "A\\x0AB"},
        {"DEL", "A\x7F", "A\\x7F", "A\\x7F"},
        {"C1 as a raw byte (CSI)", "A\x9B" "2J", "A\\x9B2J", "A¢2J"},
        {"C1 in UTF-8 (CSI)", "A\xC2\x9B" "2J", "A\\xC2\\x9B2J", "A┬¢2J"},
        {"C1 in UTF-8, the first", "A\xC2\x80", "A\\xC2\\x80", "A┬Ç"},
        {"right-to-left override", "A\xE2\x80\xAE" "B", "A\\xE2\\x80\\xAEB", "AΓÇ«B"},
        {"left-to-right embedding", "\xE2\x80\xAA" "B", "\\xE2\\x80\\xAAB", "ΓÇ¬B"},
        {"first strong isolate", "A\xE2\x81\xA8", "A\\xE2\\x81\\xA8", "AΓü¿"},
        {"pop directional isolate", "A\xE2\x81\xA9", "A\\xE2\\x81\\xA9", "AΓü⌐"},
        {"a UTF-8 sequence cut off before a C1 byte", "A\xE2\x80", "A\xE2\\x80", "AΓÇ"},
        {"UTF-8 letters, one with a continuation byte below 0xA0", "\xC3\xA9\xC4\x81.TXT", "\xC3\xA9\xC4\x81.TXT",
         "├⌐─ü.TXT"},
        {"a code page letter from 0xA0 up", "\xA0\xE9.TXT", "\xA0\xE9.TXT", "áΘ.TXT"},
        {"a paragraph separator, not a control", "A\xE2\x80\xA9", "A\xE2\x80\xA9", "AΓÇ⌐"},
        {"the bidirectional marks just outside the ranges", "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5",
         "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5", "ΓÇ⌐ΓÇ»ΓüÑ"},
    };
    // A Windows name is characters: extract writes these, which are not
    // UTF-8, through the code page with --raw-names too, and names them so.
    const std::set<std::string> not_utf8 = {"C1 as a raw byte (CSI)", "a UTF-8 sequence cut off before a C1 byte",
                                            "a code page letter from 0xA0 up"};
    for (auto &c : cases) {
        for (bool raw : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (raw ? ", --raw-names" : ""));
            remove_tree(work);
            make_directory(work, 0755);
            // Bad data, so that every command names the entry.
            set_description set;
            set.entries = {{0, c.name, literal_stream("partial output").substr(0, 12)}};
            write_set(work, "N", set);
            std::vector<std::string> parts = read_big_files(work, "N");

            const std::string &shown = raw ? c.shown : c.utf8;
            auto with_mode = [&](std::vector<std::string> args) {
                if (raw) args.push_back("--raw-names");
                return args;
            };
            run_result l = bigfile(with_mode({"list", "N"}));
            EXPECT_EQ(l.status, 1);
            EXPECT_NE(l.out.find("\n" + shown + " "), std::string::npos) << l.out;
            run_result t = bigfile(with_mode({"test", "N"}));
            EXPECT_EQ(t.status, 1);
            EXPECT_EQ(t.out, "bad entry 1, " + shown + " (data in N.000): compressed data truncated or corrupt\n"
                             "N: 1 entry, 1 bad\n");
            std::string dest = fresh("dest");
            run_result x = bigfile(with_mode({"extract", "N", "-C", "../dest"}));
            EXPECT_EQ(x.status, 1);
            const std::string &written = on_windows && not_utf8.count(c.what) ? c.utf8 : shown;
            // The path written, below the directory as given.
            EXPECT_EQ(x.err, "bigfile: ../dest/" + written + ": compressed data truncated or corrupt\n");
            EXPECT_EQ(list_tree(dest), std::vector<std::string>{});
            remove_tree(dest);

            // The JSON of names in UTF-8 has a test of its own.
            if (raw) {
                run_result j = bigfile(with_mode({"list", "N", "--json"}));
                EXPECT_EQ(j.status, 1);
                EXPECT_NE(j.out.find("{\"path\": " + json_of(c.name) + ","), std::string::npos) << j.out;
            }
            EXPECT_EQ(read_big_files(work, "N"), parts);
        }
    }
}

}  // namespace
