// The path facts of a set: which stored paths are unsafe (which land on a
// big file of the set is in tests/torvask/same_file_test.cpp, with the key
// that tells which paths name one file).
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

}  // namespace
