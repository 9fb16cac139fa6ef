// Names that on Windows reach a device or a stream instead of a file of
// their own (host/reserved_names.h): extract refuses each entry of one in
// its own words before anything is decoded, whatever --overwrite or
// --skip-existing say, and writes the rest; on POSIX they are ordinary
// names and written. torvask's side is in reliability/hostile_sets_test.cpp,
// pack's warnings in pack_names_test.cpp.
#include "bigfile_fixture.h"
#include "host/reserved_names.h"

namespace {

TEST(ReservedNames, DeviceNamesAsWindowsReadsThem) {
    struct {
        const char *level;
        bool device;
    } cases[] = {
        {"NUL", true},        {"nul", true},       {"Con", true},        {"PRN", true},       {"AUX", true},
        {"NUL.TXT", true},    {"nul.tar.gz", true}, {"AUX.", true},      {"NUL ", true},      {"NUL  .TXT", true},
        {"COM1", true},       {"com9.x", true},    {"LPT1", true},       {"LPT9.TXT", true},  {"CONIN$", true},
        {"conout$.log", true}, {"COM\xC2\xB9", true}, {"LPT\xC2\xB2.X", true}, {"COM\xC2\xB3", true},
        {"NUL:STREAM", true},
        // Near misses are files.
        {"NULL", false},      {"XNUL", false},     {" NUL", false},      {"COM0", false},     {"COM10", false},
        {"LPT", false},       {"COM", false},      {"CONSOLE", false},   {"CONOUT", false},   {"CONIN$$", false},
        {"AUX_", false},      {"COM\xC2\xB4", false}, {"COM\xC2", false}, {"", false},        {".NUL", false},
    };
    for (auto &c : cases) EXPECT_EQ(host_device_name(c.level), c.device) << "\"" << c.level << "\"";
}

class ReservedNamesExtract : public BigfileTest {};

struct stored_row {
    const char *stored;  // the entry's name as the set stores it (code page 437)
    const char *shown;   // as extract names it and writes it (UTF-8)
    const char *why;     // on Windows: why it is refused; null for a file
};

const stored_row rows[] = {
    {"NUL.TXT", "NUL.TXT", "a device name on Windows"},
    {"CON", "CON", "a device name on Windows"},
    {"aux", "aux", "a device name on Windows"},
    {"COM1", "COM1", "a device name on Windows"},
    {"LPT1.TXT", "LPT1.TXT", "a device name on Windows"},
    {"CONOUT$", "CONOUT$", "a device name on Windows"},
    {"conin$", "conin$", "a device name on Windows"},
    {"PRN.X", "PRN.X", "a device name on Windows"},
    {"NUL .TXT", "NUL .TXT", "a device name on Windows"},
    {"COM\xFD", "COM\xC2\xB2", "a device name on Windows"},  // ² of the code page
    {"AB:C", "AB:C", "a ':' in a name on Windows"},
    {"NULL", "NULL", nullptr},
    {"COM0", "COM0", nullptr},
    {"LPT10", "LPT10", nullptr},
    {"CONSOLE", "CONSOLE", nullptr},
    {"XNUL.TXT", "XNUL.TXT", nullptr},
    {"COM\xFC", "COM\xE2\x81\xBF", nullptr},  // ⁿ, no port
};

TEST_F(ReservedNamesExtract, RefusedBeforeDecodingInEveryModeOnWindowsAndFilesOnPosix) {
    set_description set;
    set.directories = {"SUB"};
    for (const stored_row &r : rows) set.entries.push_back({0, r.stored, literal_stream(r.shown)});
    set.entries.push_back({1, "NUL", literal_stream("in a directory")});
    write_set(work, "R", set);

    struct Mode {
        const char *option;
        const char *existing;  // a file of the table made first, "old"
        const char *kept;      // what it holds afterwards
    } modes[] = {
        {nullptr, nullptr, nullptr},
        {"--overwrite", "COM0", "COM0"},
        {"--skip-existing", "COM0", "old"},
    };
    for (const Mode &m : modes) {
        SCOPED_TRACE(m.option ? m.option : "no option");
        std::string dest = fresh("dest");
        if (m.existing) write_file(dest + "/" + m.existing, "old");
        std::vector<std::string> args = {"extract", "R", "-C", "../dest"};
        if (m.option) args.push_back(m.option);
        run_result r = bigfile(args);

        std::string err;
        long extracted = 0, failed = 0, skipped = m.existing && std::string(m.option) == "--skip-existing";
        uint64_t bytes = 0;
        for (const stored_row &row : rows) {
            std::string name = row.shown;
            if (on_windows && row.why) {
                err += "bigfile: " + name + ": " + row.why + "\n";
                ++failed;
                EXPECT_FALSE(path_exists(dest + "/" + name)) << name;
            } else if (m.existing && name == m.existing) {
                EXPECT_EQ(read_file(dest + "/" + name), m.kept);
                if (!skipped) ++extracted, bytes += name.size();
            } else {
                EXPECT_EQ(read_file(dest + "/" + name), name);
                ++extracted, bytes += name.size();
            }
        }
        if (on_windows) {
            err += "bigfile: SUB\\NUL: a device name on Windows\n";
            ++failed;
        } else {
            EXPECT_EQ(read_file(dest + "/SUB/NUL"), "in a directory");
            ++extracted, bytes += 14;
        }
        EXPECT_EQ(r.err, err);
        EXPECT_EQ(r.status, failed ? 1 : 0);
        EXPECT_EQ(r.out, std::to_string(extracted) + " entries extracted (" + std::to_string(bytes) + " bytes)" +
                             (skipped ? ", 1 skipped" : "") + (failed ? ", " + std::to_string(failed) + " failed" : "") +
                             "\n");
        EXPECT_EQ(list_tree(tmp), std::vector<std::string>{});
        remove_tree(dest);
    }

    // To standard output no name is written: every entry's data is there.
    run_result p = bigfile({"extract", "R", "--stdout"});
    std::string all;
    for (const stored_row &row : rows) all += row.shown;
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_EQ(p.out, all + "in a directory");
}

// A listed directory of a device's name is refused when the directories
// are made, before any entry.
TEST_F(ReservedNamesExtract, AListedDirectoryOfADeviceNameStopsTheRunOnWindows) {
    set_description set;
    set.directories = {"con"};
    set.entries = {{1, "F", literal_stream("f")}};
    write_set(work, "D", set);
    std::string dest = fresh("dest");
    run_result r = bigfile({"extract", "D", "-C", "../dest"});
    if (on_windows) {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "bigfile: cannot create directory ../dest/con: a device name on Windows\n");
        EXPECT_EQ(list_tree(dest), std::vector<std::string>{});
    } else {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(dest + "/con/F"), "f");
    }
}

}  // namespace
