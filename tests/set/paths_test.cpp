// The path facts of a set: which stored paths are unsafe, and which DOS
// paths would land on a big file of the set being read.
#include <gtest/gtest.h>

#include "set/paths.h"

namespace {

TEST(PathIsUnsafe, OnlyARealDotDotLevel) {
    struct {
        const char *path;
        bool unsafe;
    } cases[] = {
        {"", false},          {"A", false},          {"..", true},         {"..\\A", true},
        {"A\\..", true},      {"A/../B", true},      {"\\..\\A", true},    {"A\\..\\", true},
        {"C:..", true},       {"c:..\\A", true},     {"C:\\..", true},     {"...", false},
        {"..A", false},       {"A..", false},        {"A\\..B", false},    {".\\A", false},
        {"C:", false},        {"C:A\\.", false},     {"A\\\\..", true},    {". .", false},
    };
    for (auto &c : cases) EXPECT_EQ(path_is_unsafe(c.path), c.unsafe) << '"' << c.path << '"';
}

TEST(DosPathNamesBigFile, AsTheHostWouldMatchIt) {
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
        EXPECT_EQ(dos_path_names_big_file(c.path, c.base, c.count), c.names) << c.path << " of " << c.base;
}

}  // namespace
