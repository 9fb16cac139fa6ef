// Which DOS paths name one file (host/same_file.h): the key drops what the
// mapping drops and folds case as the host's file system does; on Windows
// it agrees with the system's own comparison of names.
#ifdef _WIN32
#include <windows.h>
#endif
#include <gtest/gtest.h>

#include <string>

#include "host/dos_tree.h"
#include "host/host.h"
#include "host/same_file.h"
#include "text/cp437.h"
#include "set/paths.h"
#include "platform.h"

namespace {

// How bigfile reads names (UTF-8), and torvask (code page 437).
dos_tree as_utf8({HOST_NAMES_UTF8, ""}), as_cp437({HOST_NAMES_CP437, ""});

TEST(SameFile, PathsThatTheMappingTakesForOneFileShareAKey) {
    struct {
        const char *a, *b;
        bool same;
    } cases[] = {
        {"DATA\\X", "DATA\\.\\X", true},       {"DATA\\X", "DATA/X", true},
        {"DATA\\X", "\\DATA\\X", true},        {"DATA\\X", "C:\\DATA\\X", true},
        {"DATA\\X", "c:DATA\\\\X\\", true},    {"DATA\\X", ".\\.\\DATA\\X", true},
        {"data\\x", "DATA\\X", true},          {"DATA\\X", "DATA\\Y", false},
        {"DATA\\X", "DATAX", false},           {"DATA\\X", "DATA\\..\\X", false},
        {"A.B", "A..B", false},                {"C:", "", true},
        {"SET.000", "SET.000.", false},        {"D\xC3\x84R", "D\xC3\xA4R", on_windows},  // Ä and ä in UTF-8
        {"STRASSE", "STRA\xC3\x9F" "E", false},
    };
    for (auto &c : cases)
        EXPECT_EQ(host_dos_path_key(&as_utf8, c.a) == host_dos_path_key(&as_utf8, c.b), c.same) << c.a << " and " << c.b;
}

// Where Windows folds case, the letters of the code page beyond ASCII fold
// too, as their UTF-8 forms or as the bytes torvask hands to the host.
TEST(SameFile, CodePageLettersFoldAsWindowsFoldsThem) {
    auto key = [](int byte) { return host_name_key(cp437_to_utf8(std::string(1, (char)byte)), HOST_FOLD_CODE_PAGE_LETTERS); };
    struct {
        int a, b;
        bool same;
    } cases[] = {
        {0x84, 0x8E, true},  {0x81, 0x9A, true},  {0x87, 0x80, true},  {0x82, 0x90, true},  {0xA4, 0xA5, true},
        {0x91, 0x92, true},  {0x94, 0x99, true},  {0x86, 0x8F, true},  {0xE5, 0xE4, true},  {0xED, 0xE8, true},
        {0xE1, 'S', false},  {0xE6, 'M', false},  {0x84, 'A', false},  {0x83, 0x84, false}, {'a', 'A', true},
    };
    for (auto &c : cases) EXPECT_EQ(key(c.a) == key(c.b), c.same) << std::hex << c.a << " and " << c.b;
    EXPECT_EQ(host_name_key("\xC3\xA4", HOST_FOLD_ASCII) == host_name_key("\xC3\x84", HOST_FOLD_ASCII), false);

    // torvask hands the host the stored bytes, bigfile their UTF-8: on
    // Windows both name the file of the code page's letters, on POSIX the
    // bytes are the name.
    std::string as_bytes = host_dos_path_key(&as_cp437, "D\x84r\\\x8E.txt");
    EXPECT_EQ(as_bytes, on_windows ? host_dos_path_key(&as_utf8, cp437_to_utf8("D\x8ER\\\x84.TXT").c_str())
                                   : std::string("D\x84R/\x8E.TXT"));
}

TEST(SameFile, ADestinationThatNamesABigFileOfTheSet) {
    struct {
        const char *path;
        const char *base;
        int count;
        bool names;
    } cases[] = {
        {"SET.000", "SET", 3, true},
        {"set.002", "SET", 3, true},         // case does not matter
        {"SET.003", "SET", 3, false},        // beyond the count
        {"SET.000", "SET", 0, false},
        {"C:\\SET.001", "SET", 3, true},     // drive and root: the current directory
        {"\\.\\SET.001", "SET", 3, true},
        {"SET.00", "SET", 3, false},
        {"SET.0000", "SET", 3, false},
        {"SET.00A", "SET", 3, false},
        {"SETX000", "SET", 3, false},
        {"OTHER.000", "SET", 3, false},
        {"DIR\\SET.000", "SET", 3, false},
        {"out\\set.001", "out/SET", 2, true},
        {"OUT/./\\SET.001", "out/SET", 2, true},  // "." and empty levels
        {"OUT\\SET.001", "SET", 2, false},
    };
    for (auto &c : cases)
        EXPECT_EQ(key_names_big_file(host_dos_path_key(&as_cp437, c.path),
                                     host_dos_path_key(&as_cp437, big_file_name(c.base, 0).c_str()), c.count),
                  c.names)
            << c.path << " of " << c.base;
}

#ifdef _WIN32
std::string utf8_of(wchar_t c) {
    char out[8];
    int n = WideCharToMultiByte(CP_UTF8, 0, &c, 1, out, sizeof out, nullptr, nullptr);
    return std::string(out, (size_t)(n > 0 ? n : 0));
}

// Every character of the Basic Multilingual Plane against every character
// of the code page: one key exactly when the system's comparison of file
// names, which ignores case as the file system does, finds them equal.
TEST(SameFile, TheKeyAgreesWithTheSystemsComparisonOfNames) {
    std::wstring code_page;
    for (int b = 1; b < 256; ++b) {
        std::wstring w;
        std::string utf8 = cp437_to_utf8(std::string(1, (char)b));
        int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), nullptr, 0);
        ASSERT_EQ(n, 1) << b;
        w.resize(1);
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), w.data(), 1);
        code_page += w;
    }
    std::vector<std::string> code_page_keys;
    for (wchar_t d : code_page) code_page_keys.push_back(host_name_key(utf8_of(d)));
    int disagreements = 0;
    for (unsigned u = 1; u < 0x10000 && disagreements < 20; ++u) {
        if (u >= 0xD800 && u < 0xE000) continue;
        wchar_t c = (wchar_t)u;
        std::string key = host_name_key(utf8_of(c));
        for (size_t i = 0; i < code_page.size(); ++i) {
            bool system = CompareStringOrdinal(&c, 1, &code_page[i], 1, TRUE) == CSTR_EQUAL;
            if (system != (key == code_page_keys[i])) {
                ++disagreements;
                ADD_FAILURE() << std::hex << "U+" << u << " and U+" << (unsigned)code_page[i] << ": the system says "
                              << (system ? "one file" : "two");
            }
        }
    }
}
#endif

}  // namespace
