// The names pack stores: UTF-8 host names in code page 437 (or the host
// bytes with --raw-names), the limits counted in stored bytes, and names
// DOS could not hold packed with a warning each, or refused with
// --dos-names.
#include <algorithm>

#include "bigfile_fixture.h"

namespace {

// Gives the file names in stored order and in the set's own bytes, so é comes back as the one byte
// 0x82 unless the set was packed with --raw-names. Directories are not among them.
std::vector<std::string> entry_names(const std::string &big_file) {
    std::vector<std::string> names;
    for (auto &e : parse_stream(big_file).entries) names.push_back(e.file_name);
    return names;
}

// One tree and the names in it that draw a warning. The number of names in warned decides what the
// second pack must do: with none it succeeds, with one or more it is refused.
struct DosCase {
    const char *what;
    std::map<std::string, std::string> files;
    // Each path warned of below the tree and why, in walk order.
    std::vector<std::pair<std::string, std::string>> warned;
};

// Warned paths are in byte order, as the messages come: AB:C stands between A?B and A[B because
// "B" is 0x42, between "?" at 0x3F and "[" at 0x5B. Control bytes are written as the message shows
// them, \x09 for a tab. A directory is warned of once by its own path, so LONGDIRNAME has a line
// and the F in it has none. COM0 and NULL are near misses that must pass, while an extension does
// not save COM1.DAT or NUL.TXT.
const DosCase dos_cases[] = {
    {"names DOS could hold",
     {{"A", "1"}, {"ABCDEFGH.TXT", "2"}, {"a.txt", "3"}, {"!#$%&'()", "4"}, {"-@^_`{}~.!#$", "5"},
      {"\xC3\xA9.TXT", "6"}, {"SUB/X.Y", "7"}},
     {}},
    {"names that are not 8.3, directories too",
     {{"NINECHARS", "1"}, {"A.HTML", "2"}, {"A.B.C", "3"}, {".PROFILE", "4"}, {"A.", "5"}, {"LONGDIRNAME/F", "6"},
      {"SUB/TOO.LONG", "7"}},
     {{".PROFILE", "not 8.3"},
      {"A.", "not 8.3"},
      {"A.B.C", "not 8.3"},
      {"A.HTML", "not 8.3"},
      {"LONGDIRNAME", "not 8.3"},
      {"NINECHARS", "not 8.3"},
      {"SUB/TOO.LONG", "not 8.3"}}},
    {"bytes DOS gives other meanings",
     {{"A\"B", "1"}, {"A*B", "2"}, {"A+B", "3"}, {"A,B", "4"}, {"A;B", "5"}, {"A<B", "6"}, {"A=B", "7"},
      {"A>B", "8"}, {"A?B", "9"}, {"A[B", "10"}, {"A]B", "11"}, {"A|B", "12"}, {"AB:C", "13"}, {"A B", "14"},
      {"A\tB", "15"}, {"A\x7F", "16"}},
     {{"A\\x09B", "holds a control byte"},
      {"A B", "holds a space"},
      {"A\"B", "holds \"\"\""},
      {"A*B", "holds \"*\""},
      {"A+B", "holds \"+\""},
      {"A,B", "holds \",\""},
      {"A;B", "holds \";\""},
      {"A<B", "holds \"<\""},
      {"A=B", "holds \"=\""},
      {"A>B", "holds \">\""},
      {"A?B", "holds \"?\""},
      {"AB:C", "holds \":\""},
      {"A[B", "holds \"[\""},
      {"A]B", "holds \"]\""},
      {"A|B", "holds \"|\""},
      {"A\\x7F", "holds a control byte"}}},
    {"device names, directories too",
     {{"AUX", "1"}, {"COM0", "2"}, {"COM1.DAT", "3"}, {"COM\xC2\xB2", "4"}, {"CONOUT$", "5"}, {"NUL.TXT", "6"},
      {"NULL", "7"}, {"PRN/X", "8"}, {"lpt9", "9"}},
     {{"AUX", "a device name on Windows"},
      {"COM1.DAT", "a device name on Windows"},
      {"COM\xC2\xB2", "a device name on Windows"},
      {"CONOUT$", "a device name on Windows"},
      {"NUL.TXT", "a device name on Windows"},
      {"PRN", "a device name on Windows"},
      {"lpt9", "a device name on Windows"}}},
};

class PackNames : public BigfileTest {};

// Packs each tree twice: plainly, where odd names are warned of and still stored, and with
// --dos-names, where the same names stop the pack.
TEST_F(PackNames, NamesDosCouldNotHoldAreWarnedOfOrRefused) {
    // The first text of each pair repeats a row's what, so a row renamed in the table must be
    // renamed here too.
    const windows_rows posix_only = {
        {"names that are not 8.3, directories too", "a name cannot end in a dot"},
        {"bytes DOS gives other meanings", "\" * : < > ? | and control bytes cannot be in a name"},
        {"device names, directories too", "a device's name reaches the device"},
    };
    std::string passed_over;
    for (const DosCase &c : dos_cases) {
        if (passed_over_on_windows(posix_only, c.what, &passed_over)) continue;
        SCOPED_TRACE(c.what);
        std::string tree = fresh("tree"), out = fresh("out");
        make_tree(tree, c.files);
        std::string warnings, refusals;
        for (auto &[path, why] : c.warned) {
            // Both runs tell the same line and differ only in what stands before it: "bigfile:
            // warning: " for the plain pack, "bigfile: " for the refusal.
            std::string line = "name DOS could not hold (" + why + "): ../tree/" + path + "\n";
            warnings += "bigfile: warning: " + line;
            refusals += "bigfile: " + line;
        }

        run_result r = bigfile({"pack", "../out/SET", "../tree"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, warnings);
        size_t n = c.warned.size();
        // The summary line appears only when something was warned of: seven names give "7 names
        // DOS could not hold", none gives no line at all.
        std::string count = n ? std::to_string(n) + (n == 1 ? " name" : " names") +
                                    " DOS could not hold (--dos-names refuses them)\n"
                              : "";
        // Drops the first line of the output and compares the rest whole. Were there no newline,
        // npos + 1 would wrap to 0 and the whole output would be compared.
        EXPECT_EQ(r.out.substr(r.out.find('\n') + 1), count + "1 big file: torvask SET 1\n");
        // Directories are not entries, so LONGDIRNAME/F counts once, and the two counts agree only
        // if no file was dropped for its name.
        EXPECT_EQ(entry_names(read_file(out + "/SET.000")).size(), c.files.size()) << "every file is packed";

        remove_tree(out);
        // The second pack needs an empty directory: a set left by the first would spoil the check
        // below that a refusal writes nothing.
        out = fresh("out");
        r = bigfile({"pack", "../out/SET", "../tree", "--dos-names"});
        if (n == 0) {
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.status, 1);
            // The refusal lists every bad name before the total, so pack must not stop at the
            // first one.
            EXPECT_EQ(r.err, refusals + "bigfile: pack stopped: " + std::to_string(n) + " problem" +
                                 (n == 1 ? "" : "s") + " in the tree, nothing written (--skip-unstorable leaves out what cannot be stored)\n");
            EXPECT_EQ(list_tree(out), std::vector<std::string>{});
        }
        remove_tree(tree);
        remove_tree(out);
    }
    SKIP_PASSED_OVER(passed_over);
}

// The high half of code page 437 as a DOS screen shows it, 16 a row; the
// last is the no-break space.
const char *const high_half[8] = {
    "ÇüéâäàåçêëèïîìÄÅ", "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ", "áíóúñÑªº¿⌐¬½¼¡«»", "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧", "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀", "αßΓπΣσµτΦΘΩδ∞φε∩", "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\xC2\xA0"};

// The UTF-8 form of each byte from 0x80 up.
std::vector<std::string> high_half_utf8() {
    // Filled row by row, so the character for byte b is at index b - 0x80.
    std::vector<std::string> chars;
    for (const char *row : high_half)
        for (const char *p = row; *p;) {
            // Takes the lead byte and then each continuation byte, those of the form 10xxxxxx: é
            // (C3 A9) gives 2, ░ (E2 96 91) gives 3. The null at the end of a row is no
            // continuation byte, so the count cannot run past it.
            size_t n = 1;
            while ((p[n] & 0xC0) == 0x80) ++n;
            chars.emplace_back(p, n);
            p += n;
        }
    return chars;
}

std::string repeat(const std::string &s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

// Two bytes each in UTF-8 and one in the code page, which lets a row tell a limit counted in
// stored bytes from one counted in host bytes. The constants below are built from E_ACUTE, so it
// must come before them.
const std::string E_ACUTE = "\xC3\xA9", CAPITAL_E_ACUTE = "\xC3\x89";  // 0x82, 0x90 in the code page
// 28 levels of 8 characters each and their separators: 252 stored bytes,
// 476 in UTF-8.
const std::string deep_accents = repeat(repeat(E_ACUTE, 8) + "/", 28);
// The last level has no separator after it, as a directory is stored: 27 * 9 + 8 = 251 bytes. A
// separator and ABCDEFG make 251 + 1 + 7 = 259, the longest destination allowed; ABCDEFGH makes
// 260.
const std::string deep_stored = repeat(repeat("\x82", 8) + "\\", 27) + repeat("\x82", 8);

// An empty err means the pack must succeed without a word and the stored names are compared;
// otherwise it must be refused and leave nothing behind, and directories and entries are not
// looked at.
struct StoredCase {
    const char *what;
    std::map<std::string, std::string> files;
    std::vector<std::string> args;  // after "pack ../out/SET ../tree"
    std::vector<std::string> directories, entries;  // as stored, in stored order
    std::string err = {};  // the whole of standard error; a refusal when not empty
};

// The rows come in pairs around each limit. Eight É, a dot and three É are 12 stored bytes and
// fit, and a fourth É after the dot makes 13. With --raw-names the host bytes are what counts, so
// six é and ".TXT" are 6 * 2 + 4 = 16 and are refused, though only 10 characters are seen. In the
// deep rows only the lowest directory is stored, since the levels above it hold no file.
const StoredCase stored_cases[] = {
    {"an accented letter", {{E_ACUTE + ".TXT", "e"}}, {}, {}, {"\x82.TXT"}},
    {"an accented letter, raw", {{E_ACUTE + ".TXT", "e"}}, {"--raw-names"}, {}, {E_ACUTE + ".TXT"}},
    {"directories too", {{"\xC3\x84pfel/\xC3\x9F.TXT", "s"}}, {}, {"\x8Epfel"}, {"\xE1.TXT"}},
    {"12 characters in 24 bytes", {{repeat(CAPITAL_E_ACUTE, 8) + "." + repeat(CAPITAL_E_ACUTE, 3), "x"}}, {}, {},
     {repeat("\x90", 8) + "." + repeat("\x90", 3)}},
    {"13 characters", {{repeat(CAPITAL_E_ACUTE, 8) + "." + repeat(CAPITAL_E_ACUTE, 4), "x"}}, {}, {}, {},
     "bigfile: file name longer than 12 characters: ../tree/" + repeat(CAPITAL_E_ACUTE, 8) + "." +
         repeat(CAPITAL_E_ACUTE, 4) + " (--dos-names=shorten makes it 8.3)\nbigfile: pack stopped: 1 problem in the tree, nothing written (--skip-unstorable leaves out what cannot be stored)\n"},
    {"10 characters in 16 bytes, raw", {{repeat(E_ACUTE, 6) + ".TXT", "x"}}, {"--raw-names"}, {}, {},
     "bigfile: file name longer than 12 characters: ../tree/" + repeat(E_ACUTE, 6) +
         ".TXT (--dos-names=shorten makes it 8.3)\nbigfile: pack stopped: 1 problem in the tree, nothing written (--skip-unstorable leaves out what cannot be stored)\n"},
    {"a destination of 259 characters", {{deep_accents + "ABCDEFG", "x"}}, {}, {deep_stored}, {"ABCDEFG"}},
    {"a destination of 260 characters", {{deep_accents + "ABCDEFGH", "x"}}, {}, {}, {},
     "bigfile: destination path longer than 259 characters: ../tree/" + deep_accents +
         "ABCDEFGH\nbigfile: pack stopped: 1 problem in the tree, nothing written (--skip-unstorable leaves out what cannot be stored)\n"},
    {"no form in the code page, raw", {{"\xE2\x82\xAC.TXT", "euro"}}, {"--raw-names"}, {}, {"\xE2\x82\xAC.TXT"}},
    {"not UTF-8, raw", {{"X\xFF", "x"}}, {"--raw-names"}, {}, {"X\xFF"}},
};

TEST_F(PackNames, UtfEightNamesAreStoredInCodePage437OrAsTheyAreWhenRaw) {
    const windows_rows posix_only = {
        {"not UTF-8, raw", "a name is UTF-16 there: bytes that are not UTF-8 cannot name a file"}};
    std::string passed_over;
    for (const StoredCase &c : stored_cases) {
        if (passed_over_on_windows(posix_only, c.what, &passed_over)) continue;
        SCOPED_TRACE(c.what);
        std::string tree = fresh("tree"), out = fresh("out");
        make_tree(tree, c.files);
        std::vector<std::string> args = {"pack", "../out/SET", "../tree"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        run_result r = bigfile(args);
        // Checked before the branch, so a row that packs must also be silent: an unexpected
        // warning fails it.
        EXPECT_EQ(r.err, c.err);
        if (c.err.empty()) {
            EXPECT_EQ(r.status, 0);
            stored_set set = parse_stream(read_file(out + "/SET.000"));
            EXPECT_EQ(set.directories, c.directories);
            EXPECT_EQ(entry_names(read_file(out + "/SET.000")), c.entries);
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(list_tree(out), std::vector<std::string>{});
        }
        remove_tree(tree);
        remove_tree(out);
    }
    SKIP_PASSED_OVER(passed_over);
}

// Follows one set through each way out and back in: packed from UTF-8 names, unpacked by torvask
// and by extract with and without --raw-names, then packed again from both extracted trees.
TEST_F(PackNames, EveryHighByteRoundTripsThroughPackAndUnpacking) {
    SKIP_ON_WINDOWS("names files in the set's bytes, which a name in UTF-16 cannot be");
    // "Ç.80" holds "80", and so on: the host names in UTF-8, as bigfile
    // extract writes them back, and the same files named in the set's bytes,
    // as torvask and extract --raw-names write them.
    std::vector<std::string> chars = high_half_utf8();
    // The loop below indexes chars by byte, so a short or badly split table has to stop the test
    // here.
    ASSERT_EQ(chars.size(), 128u);
    std::map<std::string, std::string> utf8_files, stored_files;
    // An int, because an unsigned char could never pass 0xFF and the loop would not end.
    for (int b = 0x80; b <= 0xFF; ++b) {
        char hex[4];
        snprintf(hex, sizeof hex, "%02X", b);
        // The byte's number as extension keeps names apart that would otherwise differ only in
        // case, such as é.82 and É.90, and says in a failure which byte went wrong.
        utf8_files[chars[b - 0x80] + "." + hex] = hex;
        stored_files[std::string(1, (char)b) + "." + hex] = hex;
    }
    std::string tree = fresh("tree"), out = fresh("out"), expected = fresh("expected");
    make_tree(tree, utf8_files);
    make_tree(expected, stored_files);

    run_result r = bigfile({"pack", "../out/SET", "../tree"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string big_file = read_file(out + "/SET.000");
    std::vector<std::string> names = entry_names(big_file);
    // The order of the set is not what is tested here. The expected names come sorted out of a
    // map, and std::string compares bytes as unsigned on both sides, so the two lists line up.
    std::sort(names.begin(), names.end());
    std::vector<std::string> stored;
    for (auto &f : stored_files) stored.push_back(f.first);
    EXPECT_EQ(names, stored);

    std::string by_torvask = fresh("torvask"), by_extract = fresh("extract"), by_raw = fresh("raw");
    write_big_files(by_torvask, "SET", {big_file});
    // Torvask takes the names as the set holds them, so its tree must match the one named in code
    // page bytes, not the UTF-8 tree that was packed.
    run_result t = run_binary(torvask_binary(), by_torvask, {"SET", "1"}, {{"TMP", tmp}});
    EXPECT_EQ(t.status, 0) << t.out;
    expect_same_tree(expected, by_torvask);
    run_result x = bigfile({"extract", "../out/SET", "-C", "../extract"});
    EXPECT_EQ(x.status, 0) << x.err;
    expect_same_tree(tree, by_extract);
    run_result raw = bigfile({"extract", "../out/SET", "-C", "../raw", "--raw-names"});
    EXPECT_EQ(raw.status, 0) << raw.err;
    expect_same_tree(expected, by_raw);

    // Packed again, the unpacked names are the same entries: in UTF-8 as
    // usual, in the set's bytes as they are.
    std::map<std::string, std::string> first;
    // Holds the data as stored, not decoded, so the comparison below asks for the same compressed
    // bytes under the same names. Being a map, it leaves the order of the entries out.
    for (auto &e : parse_stream(big_file).entries) first[e.file_name] = e.data;
    // Each tree goes with the option that reads its names: ../raw has single high bytes for names,
    // which must be stored as they are, while ../extract has UTF-8 to be turned into the code page
    // again.
    struct Repack {
        const char *from;
        std::vector<std::string> options;
    } repacks[] = {{"../extract", {}}, {"../raw", {"--raw-names"}}};
    for (auto &k : repacks) {
        SCOPED_TRACE(k.from);
        std::string again = fresh("again");
        std::vector<std::string> args = {"pack", "../again/SET", k.from};
        args.insert(args.end(), k.options.begin(), k.options.end());
        ASSERT_EQ(bigfile(args).status, 0);
        std::map<std::string, std::string> second;
        for (auto &e : parse_stream(read_file(again + "/SET.000")).entries) second[e.file_name] = e.data;
        EXPECT_EQ(second, first);
        remove_tree(again);
    }
}

}  // namespace
