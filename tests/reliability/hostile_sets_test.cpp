// Hostile sets: traversal in every form the layout allows, roots and drives,
// header values beyond their limits, names with control bytes, random
// compressed data, a set that names its own big files, and symlinks planted
// at the temporary name. Each run ends with its message and status, writes
// nothing outside the work directory and, when it fails, keeps the set.
#include <random>

#include "guarded.h"

namespace {

struct HostileCase {
    const char *what;
    set_description set;
    std::string out;                // standard output, exactly
    int status;
    std::vector<std::string> tree;  // the work directory afterwards, big files left out
    bool plant_links = false;       // symlinks at TMP/_-_2 (to the canary) and _-_3 (dangling)
    // Where Windows refuses what POSIX makes: the output there (status 1,
    // nothing made).
    const char *windows_out = nullptr;
};

void PrintTo(const HostileCase &c, std::ostream *os) { *os << c.what; }

set_description entries(std::vector<set_entry> e, std::vector<std::string> dirs = {},
                        int64_t count = -1) {
    set_description s;
    s.entries = std::move(e);
    s.directories = std::move(dirs);
    s.directory_count = count;
    return s;
}

set_entry file(uint8_t index, std::string name, std::string contents = "data") {
    return {index, std::move(name), literal_stream(contents)};
}

set_entry with_length(set_entry e, int64_t length) {
    e.length = length;
    return e;
}

set_entry random_data(std::string name, std::string header, unsigned seed) {
    std::mt19937 gen(seed);
    std::string data = header;
    for (int i = 0; i < 3000; ++i) data.push_back((char)(gen() & 0xFF));
    return {0, std::move(name), data};
}

set_description cut_at(set_description s, std::vector<size_t> cuts) {
    s.cuts = std::move(cuts);
    return s;
}

std::string unsafe(const std::string &path) { return "ERROR - unsafe path in big file -> " + path + "\n"; }

std::string undecodable(const std::string &name) {
    return "Uncompressing " + name + "\nERROR - could not uncompress compressed file -> " + name + "\n";
}

std::vector<std::string> dirs64() {
    std::vector<std::string> v;
    for (int i = 0; i < 64; ++i) v.push_back(std::string("D").append(std::to_string(i)));
    return v;
}

std::vector<std::string> tree64(bool with_x = true) {
    std::vector<std::string> v;
    for (int i = 0; i < 64; ++i) v.push_back(std::string("D").append(std::to_string(i)) + "/");
    if (with_x) v.push_back("D63/X");
    return v;
}

const char done[] = "All done!\n\n";

class HostileSets : public GuardedTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileSets, EndWithTheirMessageAndStayInsideTheWorkDirectory) {
    const HostileCase &c = GetParam();
    if (c.plant_links) SKIP_ON_WINDOWS("needs symbolic links");
    // Windows reads a level of dots alone as "." (it drops trailing dots).
    if (std::string(c.what) == "three and four dots are names") SKIP_ON_WINDOWS("a name of dots alone is \".\" there");
    int count = write_set(d.work, "G", c.set);
    auto before = big_files_in(d.work, "G");
    std::string canary = d.outside + "/canary", dangling = d.outside + "/made-through-a-link";
    if (c.plant_links) {
        ASSERT_EQ(make_symlink(canary, (d.tmp + "/_-_2")), 0);
        ASSERT_EQ(make_symlink(dangling, (d.tmp + "/_-_3")), 0);
    }

    run_result r = run({"G", std::to_string(count)});
    const bool refused_here = on_windows && c.windows_out;
    const int status = refused_here ? 1 : c.status;
    EXPECT_EQ(r.out, refused_here ? std::string(c.windows_out) : c.out);
    EXPECT_EQ(r.status, status);
    if (status == 0) {
        for (auto &[name, bytes] : before) EXPECT_FALSE(path_exists(at(name))) << "a successful run deletes " << name;
    } else {
        EXPECT_EQ(big_files_in(d.work, "G"), before) << "a failed run keeps its set";
    }
    std::vector<std::string> tree;
    for (auto &p : list_tree(d.work))
        if (!before.count(p)) tree.push_back(p);
    std::vector<std::string> expected = refused_here ? std::vector<std::string>{} : c.tree;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(tree, expected);
    EXPECT_EQ(outside_damage(d), "");
    if (c.plant_links) {
        EXPECT_EQ(link_target(d.tmp + "/_-_2"), canary) << "the planted link stays";
        EXPECT_FALSE(path_exists(dangling));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileSets,
    ::testing::Values(
        // Traversal: a ".." level anywhere, by either separator, after a
        // root or a drive, is refused before anything is made.
        HostileCase{"dotdot directory", entries({file(1, "X")}, {".."}), unsafe(".."), 1, {}},
        HostileCase{"dotdot first level of a name", entries({file(0, "..\\x")}), unsafe("..\\x"), 1, {}},
        HostileCase{"dotdot deep in a name", entries({file(0, "a\\..\\..\\x")}), unsafe("a\\..\\..\\x"), 1, {}},
        HostileCase{"dotdot between slashes", entries({file(0, "a/../x")}), unsafe("a/../x"), 1, {}},
        HostileCase{"dotdot after the root", entries({file(1, "X")}, {"OK", "\\..\\x"}), unsafe("\\..\\x"), 1, {}},
        HostileCase{"dotdot after a drive", entries({file(1, "X")}, {"C:..\\OUT"}), unsafe("C:..\\OUT"), 1, {}},
        HostileCase{"dotdot name after a drive", entries({file(0, "C:..\\E")}), unsafe("C:..\\E"), 1, {}},
        HostileCase{"dotdot after a drive root", entries({file(0, "c:\\..\\E")}), unsafe("c:\\..\\E"), 1, {}},
        HostileCase{"dotdot joined from a drive", entries({file(1, "..")}, {"C:"}), unsafe("C:\\.."), 1, {}},
        HostileCase{"three and four dots are names", entries({file(2, "....")}, {"...", "....\\..."}),
                    "Uncompressing ....\\...\\....\n" + std::string(done), 0,
                    {".../", "..../", "..../.../", "..../.../...."}},
        // Roots and drives all land in the work directory.
        HostileCase{"roots and drives", entries({file(1, "A"), file(2, "B"), file(3, "C"), file(4, "D")},
                                                {"\\R", "Z:\\DRV", "C:", "\\"}),
                    "Uncompressing \\R\\A\nUncompressing Z:\\DRV\\B\nUncompressing C:\\C\nUncompressing \\D\n" +
                        std::string(done),
                    0, {"C", "D", "DRV/", "DRV/B", "R/", "R/A"}},
        // Header values at and beyond their limits.
        HostileCase{"count -1 with an index", entries({file(1, "A")}, {}, 0xFFFF),
                    "ERROR - directory index out of range in big file -> A\n", 1, {}},
        HostileCase{"count -32768 means none", entries({file(0, "A")}, {}, 0x8000),
                    "Uncompressing A\n" + std::string(done), 0, {"A"}},
        HostileCase{"64 directories, the last used", entries({file(64, "X")}, dirs64()),
                    "Uncompressing D63\\X\n" + std::string(done), 0, tree64()},
        HostileCase{"index 65 of 64", entries({file(65, "X")}, dirs64()),
                    "ERROR - directory index out of range in big file -> X\n", 1,
                    tree64(false)},
        HostileCase{"length -1", entries({file(0, "A"), with_length(file(0, "B"), 0xFFFFFFFF)}),
                    "Uncompressing A\nERROR - negative compressed file length in big file -> B\n", 1, {"A"}},
        HostileCase{"length 0x7FFFFFFF with short data", entries({with_length(file(0, "A"), 0x7FFFFFFF)}),
                    "ERROR - unexpected end of file reading G.000\n", 1, {}},
        HostileCase{"length 0x7FFFFFFF over two big files",
                    cut_at(entries({with_length(file(0, "A"), 0x7FFFFFFF)}), {2 + 1 + 2 + 4 + 3}),
                    "ERROR - unexpected end of file reading G.001\n", 1, {}},
        // Control bytes are stored as they are, inside the work directory.
        HostileCase{"control bytes", entries({file(1, "\x01"), file(0, "\x7f"), file(0, "\xff"), file(0, "a\nb")},
                                             {"\x02\x1b"}),
                    "Uncompressing \x02\x1b\\\x01\nUncompressing \x7f\nUncompressing \xff\nUncompressing a\nb\n" +
                        std::string(done),
                    0, {"\x02\x1b/", "\x02\x1b/\x01", "a\nb", "\x7f", "\xff"}, false,
                    // A Windows name holds no control byte: the listed
                    // directory is refused before any entry.
                    "ERROR - Could not create sub-directory -> \x02\x1b\n"},
        HostileCase{"dot as a name", entries({file(0, ".")}), "Could not open destination file -> .\n", 1, {}},
        HostileCase{"empty name", entries({file(0, "")}), "Could not open destination file -> \n", 1, {}},
        HostileCase{"name of a listed directory", entries({file(0, "SUB")}, {"SUB"}),
                    "Could not open destination file -> SUB\n", 1, {"SUB/"}},
        // A name that reaches a device or a stream on Windows is refused
        // there as any destination it may not write, before its data is
        // decoded; on POSIX it is a name like any other.
        HostileCase{"device name", entries({file(0, "NUL.TXT")}), "Uncompressing NUL.TXT\n" + std::string(done), 0,
                    {"NUL.TXT"}, false, "Could not open destination file -> NUL.TXT\n"},
        HostileCase{"device name in any case", entries({file(0, "con")}), "Uncompressing con\n" + std::string(done), 0,
                    {"con"}, false, "Could not open destination file -> con\n"},
        HostileCase{"device name with a space and a dot", entries({file(0, "AUX .")}),
                    "Uncompressing AUX .\n" + std::string(done), 0, {"AUX ."}, false,
                    "Could not open destination file -> AUX .\n"},
        HostileCase{"port name", entries({file(0, "COM1"), file(0, "lpt9.txt")}),
                    "Uncompressing COM1\nUncompressing lpt9.txt\n" + std::string(done), 0, {"COM1", "lpt9.txt"}, false,
                    "Could not open destination file -> COM1\n"},
        HostileCase{"console name", entries({file(0, "CONOUT$")}), "Uncompressing CONOUT$\n" + std::string(done), 0,
                    {"CONOUT$"}, false, "Could not open destination file -> CONOUT$\n"},
        HostileCase{"port name of a superscript", entries({file(0, "COM\xFD")}),
                    "Uncompressing COM\xFD\n" + std::string(done), 0, {"COM\xFD"}, false,
                    "Could not open destination file -> COM\xFD\n"},
        HostileCase{"device name as a level", entries({file(1, "F")}, {"PRN.X"}),
                    "Uncompressing PRN.X\\F\n" + std::string(done), 0, {"PRN.X/", "PRN.X/F"}, false,
                    "ERROR - Could not create sub-directory -> PRN.X\n"},
        HostileCase{"stream name", entries({file(0, "AB:C")}), "Uncompressing AB:C\n" + std::string(done), 0, {"AB:C"},
                    false, "Could not open destination file -> AB:C\n"},
        HostileCase{"names near a device's", entries({file(0, "NULL"), file(0, "COM0"), file(0, "CONSOLE")}),
                    "Uncompressing NULL\nUncompressing COM0\nUncompressing CONSOLE\n" + std::string(done), 0,
                    {"COM0", "CONSOLE", "NULL"}},
        // Random compressed data fails to decode; the temporary file goes.
        HostileCase{"random data", entries({random_data("R", "", 1)}), undecodable("R"), 1, {"R"}},
        HostileCase{"random data, binary header", entries({random_data("R", std::string("\0\6", 2), 2)}),
                    undecodable("R"), 1, {"R"}},
        HostileCase{"random data, coded header", entries({random_data("R", "\1\4", 3)}), undecodable("R"), 1, {"R"}},
        // A set never writes over its own big files, read or still to come.
        HostileCase{"a big file still to come", cut_at(entries({file(0, "A"), file(0, "g.001"), file(0, "B")}), {40}),
                    "Uncompressing A\nCould not open destination file -> g.001\n", 1, {"A"}},
        HostileCase{"a big file already read", cut_at(entries({file(0, "A"), file(0, ".\\G.000")}), {15}),
                    "Uncompressing A\nCould not open destination file -> .\\G.000\n", 1, {"A"}},
        HostileCase{"a big file by root and drive", entries({file(0, "C:\\g.000")}),
                    "Could not open destination file -> C:\\g.000\n", 1, {}},
        HostileCase{"a number beyond the set", cut_at(entries({file(0, "G.002")}), {13}),
                    "Uncompressing G.002\n" + std::string(done), 0, {"G.002"}},
        // Symlinks planted at the temporary names are passed over, untouched.
        HostileCase{"links at the temporary names", entries({file(0, "A", "through no link")}),
                    "Uncompressing A\n" + std::string(done), 0, {"A"}, true}),
    [](const auto &info) {
        std::string n = info.param.what;
        for (auto &ch : n) if (!isalnum((unsigned char)ch)) ch = '_';
        return n;
    });

}  // namespace
