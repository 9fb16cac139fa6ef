// Names in code page 437: list and extract take each byte of a stored name
// from 0x80 up as the letter or sign the code page gives it, and show and
// write it in UTF-8, a listed directory and the entries in it alike; the
// JSON gives the names as text. --raw-names keeps the bytes as stored; on
// Windows, where a name is characters, extract writes a level that is not
// UTF-8 through the code page all the same.
#include <algorithm>

#include "bigfile_fixture.h"

namespace {

// Bytes 0x80 to 0xFF as a DOS screen draws them, 16 to a row; the last is a
// no-break space.
const char *const drawn[8] = {
    "ÇüéâäàåçêëèïîìÄÅ", "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ", "áíóúñÑªº¿⌐¬½¼¡«»", "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧", "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀", "αßΓπΣσµτΦΘΩδ∞φε∩", "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\xC2\xA0",
};

// The UTF-8 form of each byte from 0x80 up, in order.
std::vector<std::string> high_half_in_utf8() {
    std::vector<std::string> v;
    for (const char *row : drawn)
        for (const char *p = row; *p; ++p) {
            if (((unsigned char)*p & 0xC0) == 0x80) v.back() += *p;
            else v.emplace_back(1, *p);
        }
    return v;
}

std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

class CodePage : public BigfileTest {};

TEST_F(CodePage, EveryByteFromTheHighHalfIsShownAndWrittenInUtf8OrAsStored) {
    std::vector<std::string> utf8 = high_half_in_utf8();
    ASSERT_EQ(utf8.size(), 128u);
    // Sixteen entries of eight bytes each, in stored order.
    set_description set;
    for (int k = 0; k < 16; ++k) {
        std::string name;
        for (int b = 0; b < 8; ++b) name += (char)(0x80 + 8 * k + b);
        set.entries.push_back({0, name, literal_stream("entry " + std::to_string(k))});
    }
    write_set(work, "H", set);
    std::vector<std::string> parts = read_big_files(work, "H");

    for (bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "--raw-names" : "in UTF-8");
        auto run = [&](std::vector<std::string> args) {
            if (raw) args.push_back("--raw-names");
            return bigfile(args);
        };
        run_result l = run({"list", "H"});
        run_result j = run({"list", "H", "--json"});
        EXPECT_EQ(l.status, 0) << l.err;
        EXPECT_EQ(j.status, 0) << j.err;
        std::vector<std::string> on_disk;
        for (int k = 0; k < 16; ++k) {
            // As stored, a C1 byte shown as \xNN, and each byte \u00XX in the JSON.
            std::string name, shown, json;
            for (int b = 0; b < 8; ++b) {
                int byte = 0x80 + 8 * k + b;
                char shown_byte[8], json_byte[8];
                if (byte < 0xA0) snprintf(shown_byte, sizeof shown_byte, "\\x%02X", byte);
                else snprintf(shown_byte, sizeof shown_byte, "%c", byte);
                snprintf(json_byte, sizeof json_byte, "\\u%04x", byte);
                // No run of eight of these bytes is UTF-8.
                name += raw && !on_windows ? std::string(1, (char)byte) : utf8[byte - 0x80];
                shown += raw ? shown_byte : utf8[byte - 0x80];
                json += raw ? json_byte : utf8[byte - 0x80];
            }
            on_disk.push_back(name);
            EXPECT_NE(l.out.find("\n" + shown + " "), std::string::npos) << k << "\n" << l.out;
            EXPECT_NE(j.out.find("{\"path\": \"" + json + "\","), std::string::npos) << k << "\n" << j.out;
        }

        std::string dest = fresh("dest");
        run_result x = run({"extract", "H", "-C", "../dest"});
        EXPECT_EQ(x.status, 0) << x.err;
        EXPECT_EQ(x.err, "");
        EXPECT_EQ(list_tree(dest), sorted(on_disk));
        for (int k = 0; k < 16 && list_tree(dest) == sorted(on_disk); ++k)
            EXPECT_EQ(read_file(dest + "/" + on_disk[k]), "entry " + std::to_string(k));
        remove_tree(dest);
    }
    EXPECT_EQ(read_big_files(work, "H"), parts);
}

// Each level of a listed directory and of an entry's path is turned alike,
// so an entry lands in the directory that its listed directory made, and
// an existing name is matched in another case of its ASCII letters alone.
TEST_F(CodePage, AnEntryLandsInTheDirectoryItsListedDirectoryMade) {
    struct Case {
        const char *what;
        std::vector<std::string> options;
        std::vector<std::string> existing;  // directories there before
        std::vector<std::string> tree;      // after the extract
        std::string verbose;                // its lines of the paths written
    } cases[] = {
        {"nothing there", {}, {}, {"DÄR/", "DÄR/FÖLE", "DÄR/ÜBER/", "DÄR/ÜBER/ä.TXT"},
         "../dest/DÄR/FÖLE\n../dest/DÄR/ÜBER/ä.TXT\n"},
        // Windows, whose file system matches names itself, is handed the
        // stored spelling.
        {"the directory there in lower case", {}, {"dÄr"}, {"dÄr/", "dÄr/FÖLE", "dÄr/ÜBER/", "dÄr/ÜBER/ä.TXT"},
         on_windows ? "../dest/DÄR/FÖLE\n../dest/DÄR/ÜBER/ä.TXT\n" : "../dest/dÄr/FÖLE\n../dest/dÄr/ÜBER/ä.TXT\n"},
        // A Windows file system ignores the case of every letter: the
        // directory there serves.
        {"a name there that differs in a letter beyond ASCII", {}, {"DäR"},
         on_windows ? std::vector<std::string>{"DäR/", "DäR/FÖLE", "DäR/ÜBER/", "DäR/ÜBER/ä.TXT"}
                    : std::vector<std::string>{"DäR/", "DÄR/", "DÄR/FÖLE", "DÄR/ÜBER/", "DÄR/ÜBER/ä.TXT"},
         "../dest/DÄR/FÖLE\n../dest/DÄR/ÜBER/ä.TXT\n"},
        // On Windows no level of these is UTF-8: each is read in the code page.
        {"--raw-names", {"--raw-names"}, {},
         on_windows ? std::vector<std::string>{"DÄR/", "DÄR/FÖLE", "DÄR/ÜBER/", "DÄR/ÜBER/ä.TXT"}
                    : std::vector<std::string>{"D\x8E" "R/", "D\x8E" "R/F\x99" "LE", "D\x8E" "R/\x9A" "BER/",
                                               "D\x8E" "R/\x9A" "BER/\x84.TXT"},
         on_windows ? "../dest/DÄR/FÖLE\n../dest/DÄR/ÜBER/ä.TXT\n"
                    : "../dest/D\\x8ER/F\\x99LE\n../dest/D\\x8ER/\\x9ABER/\\x84.TXT\n"},
    };
    set_description set;
    set.directories = {"D\x8E" "R", "D\x8E" "R\\\x9A" "BER"};
    set.entries = {{1, "F\x99" "LE", literal_stream("one")}, {2, "\x84.TXT", literal_stream("two")}};
    write_set(work, "D", set);
    run_result l = bigfile({"list", "D"});
    EXPECT_EQ(l.status, 0) << l.err;
    EXPECT_NE(l.out.find("\nDÄR\\FÖLE "), std::string::npos) << l.out;
    EXPECT_NE(l.out.find("\nDÄR\\ÜBER\\ä.TXT "), std::string::npos) << l.out;
    EXPECT_NE(l.out.find("\ndirectories (2):\n   1  DÄR\n   2  DÄR\\ÜBER\n"), std::string::npos) << l.out;

    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string dest = fresh("dest");
        for (auto &d : c.existing) make_directory((dest + "/" + d), 0755);
        std::vector<std::string> args = {"extract", "D", "-C", "../dest", "--verbose"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        run_result x = bigfile(args);
        EXPECT_EQ(x.status, 0) << x.err;
        EXPECT_EQ(x.out, c.verbose + "2 entries extracted (6 bytes)\n");
        EXPECT_EQ(list_tree(dest), sorted(c.tree));
        remove_tree(dest);
    }
}

// --raw-names where a level is UTF-8 and the next is not: on Windows each
// level is taken on its own, the UTF-8 one as it is and the other through
// the code page, so that the entry lands in the directory made for its
// listed directory; elsewhere every byte is the name's. (Refusing the run
// for one such name would leave every other entry unwritten; the code page
// gives the form the same level takes without --raw-names.)
TEST_F(CodePage, RawNamesThatAreNotUtf8AreWrittenThroughTheCodePageOnWindows) {
    set_description set;
    set.directories = {"UTF\xC3\xA9", "RAW\x82"};
    set.entries = {{1, "A\xC3\xA9.TXT", literal_stream("a")},
                   {1, "B\x82.TXT", literal_stream("b")},
                   {2, "C\xC3\xA9.TXT", literal_stream("c")}};
    write_set(work, "R", set);
    std::string dest = fresh("dest");
    run_result x = bigfile({"extract", "R", "-C", "../dest", "--verbose", "--raw-names"});
    EXPECT_EQ(x.status, 0) << x.err;
    if (on_windows) {
        EXPECT_EQ(x.out, "../dest/UTFé/Aé.TXT\n../dest/UTFé/Bé.TXT\n../dest/RAWé/Cé.TXT\n3 entries extracted (3 bytes)\n");
        EXPECT_EQ(list_tree(dest), sorted({"RAWé/", "RAWé/Cé.TXT", "UTFé/", "UTFé/Aé.TXT", "UTFé/Bé.TXT"}));
    } else {
        EXPECT_EQ(x.out, "../dest/UTFé/Aé.TXT\n../dest/UTFé/B\\x82.TXT\n../dest/RAW\\x82/Cé.TXT\n3 entries extracted (3 bytes)\n");
        EXPECT_EQ(list_tree(dest),
                  sorted({"RAW\x82/", "RAW\x82/Cé.TXT", "UTFé/", "UTFé/Aé.TXT", "UTFé/B\x82.TXT"}));
    }
    EXPECT_EQ(read_file(dest + (on_windows ? "/UTFé/Bé.TXT" : "/UTFé/B\x82.TXT")), "b");
}

}  // namespace
