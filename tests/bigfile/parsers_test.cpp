// The command line's parsers as functions: options in their forms, numbers
// and volume sizes at the edges of their range and of 64 bits; sizes and
// the progress line as shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bigfile/byte_size.h"
#include "bigfile/commands.h"
#include "bigfile/options.h"
#include "bigfile/progress.h"
#include "bigfile/pack/volume.h"

namespace {

// The table is shaped for the cases below. "directory" stands twice, so -C and -d both record
// under that one name and "--d" is not ambiguous. "force" and "fast" share their first letter, so
// "--f" fits both while "--fo" and "--fa" fit one. A short letter of 0 means the option has none,
// and the null name ends the table. "quiet" and "raw-names" are absent on purpose: the rows that
// use them show that parse_options accepts the global options on top of the table it is given.
const option_def defs[] = {{"jobs", 'j', true}, {"directory", 'C', true}, {"force", 'f', false},
                           {"exclude", 'x', true}, {"fast", 0, false}, {"directory", 'd', true},
                           {nullptr, 0, false}};

// What one call of parse_options left behind, so that a row can check the result and the message
// together. The message matters when ok is false; the rows that expect success print it if they
// fail.
struct parsed {
    bool ok;
    parsed_options options;
    std::string error;
};

// Runs parse_options over the arguments alone: index 0 is the first one, with no program or
// command name before it. The arguments come by value because argv needs writable char pointers,
// and those pointers are good only until this function returns. What the tests read afterwards are
// strings held in the options, not pointers into args. No null pointer closes argv, so the count
// is the one bound.
parsed parse(std::vector<std::string> args) {
    std::vector<char *> argv;
    // The reference matters: a copy made for each turn of the loop would be gone before
    // parse_options read through the pointer.
    for (std::string &a : args) argv.push_back(a.data());
    parsed p;
    p.ok = parse_options((int)argv.size(), argv.data(), 0, defs, &p.options, &p.error);
    return p;
}

TEST(Parsers, OptionsTakeTheirValuesInEachForm) {
    struct row {
        const char *what;
        std::vector<std::string> args;
        // An empty option name means that the row expects no option at all. An empty value is also
        // what a flag records, so "--force" is expected as "force" with "".
        std::string option, value;
        std::vector<std::string> positional;
    };
    const row rows[] = {
        {"long, value after", {"--jobs", "4", "S"}, "jobs", "4", {"S"}},
        {"long, value joined", {"--jobs=4", "S"}, "jobs", "4", {"S"}},
        {"long, empty value joined", {"--directory=", "S"}, "directory", "", {"S"}},
        {"short, value after", {"S", "-C", "out"}, "directory", "out", {"S"}},
        {"short, value joined", {"-Cout", "S"}, "directory", "out", {"S"}},
        {"a value that looks like an option", {"-C", "-f", "S"}, "directory", "-f", {"S"}},
        {"a value holding =", {"--directory=a=b"}, "directory", "a=b", {}},
        {"a flag", {"S", "--force"}, "force", "", {"S"}},
        {"a global option after the command's", {"S", "-q"}, "quiet", "", {"S"}},
        {"after --, options are arguments", {"--", "-f", "--jobs=2"}, "", "", {"-f", "--jobs=2"}},
        {"a lone - is an argument", {"-", "--force"}, "force", "", {"-"}},
    };
    for (const row &r : rows) {
        parsed p = parse(r.args);
        ASSERT_TRUE(p.ok) << r.what << ": " << p.error;
        EXPECT_EQ(p.options.positional, r.positional) << r.what;
        if (r.option.empty()) {
            EXPECT_TRUE(p.options.given.empty()) << r.what;
        } else {
            // Checked with ASSERT because at() on the next line throws if the name is missing.
            ASSERT_TRUE(p.options.has(r.option.c_str())) << r.what;
            EXPECT_EQ(p.options.given.at(r.option), r.value) << r.what;
        }
    }
}

// As getopt_long takes them: short letters bundled, the one that takes a
// value taking the rest of its argument or the next one, and a long name
// cut short while it begins no other.
TEST(Parsers, ShortLettersBundleAndLongNamesShorten) {
    struct row {
        const char *what;
        std::vector<std::string> args;
        // The whole map is compared, so an option recorded by mistake fails the row as surely as a
        // missing one. In "-fqj 4 S" the letters f and q are flags, and j, last in its bundle,
        // takes the next argument. In "-Cfq" the first letter takes a value, so "fq" is that value
        // and neither flag is set.
        std::map<std::string, std::string> given;
        std::vector<std::string> positional;
    };
    const row rows[] = {
        {"flags bundled", {"-fq", "S"}, {{"force", ""}, {"quiet", ""}}, {"S"}},
        {"a value after the bundle", {"-fqj", "4", "S"}, {{"force", ""}, {"quiet", ""}, {"jobs", "4"}}, {"S"}},
        {"a value in the bundle", {"-fj4", "S"}, {{"force", ""}, {"jobs", "4"}}, {"S"}},
        {"the value takes the rest, letters too", {"-Cfq"}, {{"directory", "fq"}}, {}},
        {"a prefix", {"--dir", "out"}, {{"directory", "out"}}, {}},
        {"a prefix with =", {"--jo=3"}, {{"jobs", "3"}}, {}},
        {"a prefix of a global option", {"--qu", "--raw"}, {{"quiet", ""}, {"raw-names", ""}}, {}},
        {"one letter that begins one name", {"--e", "A"}, {{"exclude", "A"}}, {}},
        {"a second letter of one option", {"-dout", "-fd", "x"}, {{"directory", "x"}, {"force", ""}}, {}},
        {"an option of two letters is one name", {"--d", "out"}, {{"directory", "out"}}, {}},
    };
    for (const row &r : rows) {
        parsed p = parse(r.args);
        ASSERT_TRUE(p.ok) << r.what << ": " << p.error;
        EXPECT_EQ(p.options.given, r.given) << r.what;
        EXPECT_EQ(p.options.positional, r.positional) << r.what;
    }
}

// The three values come in three spellings, with a positional argument between them. "every"
// gathers them under the long name in command line order, while "given" holds one value for a name
// and a later one replaces it.
TEST(Parsers, AnOptionGivenAgainKeepsEveryValueInOrderAndTheLastAsGiven) {
    parsed p = parse({"-x", "A", "--exclude=B", "S", "-xC"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.every.at("exclude"), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(p.options.given.at("exclude"), "C");
}

// The message quotes the option without its joined value, so "--nope=1" is reported as '--nope'. A
// shortened name is resolved first and reported in full: "--fa=1" complains of '--fast'. A
// suggestion appears for a near miss such as "--jbos", but not for "--colour", which is close to
// nothing in the table.
TEST(Parsers, ABadOptionIsNamedInTheError) {
    struct row {
        std::vector<std::string> args;
        std::string error;
    };
    const row rows[] = {
        {{"--nope"}, "unknown option '--nope'"},
        {{"--nope=1"}, "unknown option '--nope'"},
        {{"-z"}, "unknown option '-z'"},
        {{"-fz"}, "unknown option '-z' in '-fz'"},
        {{"-F"}, "unknown option '-F'; did you mean '-f'?"},
        {{"--forse"}, "unknown option '--forse'; did you mean '--force'?"},
        {{"--jbos=2"}, "unknown option '--jbos'; did you mean '--jobs'?"},
        {{"--colour"}, "unknown option '--colour'"},
        {{"--quite"}, "unknown option '--quite'; did you mean '--quiet'?"},
        {{"--f"}, "option '--f' is ambiguous (--force, --fast)"},
        {{"--fa=1"}, "option '--fast' takes no value"},
        {{"--fo=1"}, "option '--force' takes no value"},
        {{"-fj"}, "option '--jobs' needs a value"},
        {{"--force=yes"}, "option '--force' takes no value"},
        {{"S", "--jobs"}, "option '--jobs' needs a value"},
        {{"-C"}, "option '--directory' needs a value"},
    };
    for (const row &r : rows) {
        parsed p = parse(r.args);
        EXPECT_FALSE(p.ok) << r.error;
        EXPECT_EQ(p.error, r.error);
    }
}

// Before the command, the global options and the tool's own (--help and
// --version, which end them).
TEST(Parsers, OnlyGlobalOptionsComeBeforeTheCommand) {
    struct row {
        std::vector<std::string> args;
        // The index at which the scan stopped: the command's place, or that of the option named in
        // own. With "-q" alone it is 1, the argument count, which tells the caller that no command
        // followed.
        int command;  // -1: refused
        // The long name of the tool's own option that ended the scan, also when it was typed as
        // "-h" or "--vers"; null if there was none.
        const char *own;
    };
    const row rows[] = {
        {{"list", "S"}, 0, nullptr},
        {{"-q", "list"}, 1, nullptr},
        {{"--quiet", "--raw-names", "list"}, 2, nullptr},
        {{"--help"}, 0, "help"},
        {{"-q", "--version"}, 1, "version"},
        {{"-C", "x", "list"}, -1, nullptr},
        {{"--raw-names=1", "list"}, -1, nullptr},
        {{"--", "list"}, -1, nullptr},
        {{"-q"}, 1, nullptr},
        {{"--qu", "--raw", "list"}, 2, nullptr},
        {{"-q", "--vers"}, 1, "version"},
        {{"-qh", "list"}, 0, "help"},
    };
    for (const row &r : rows) {
        // A copy, since the rows are const and argv needs writable characters.
        std::vector<std::string> args = r.args;
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(a.data());
        std::string error;
        const char *own = nullptr;
        EXPECT_EQ(skip_global_options((int)argv.size(), argv.data(), 0, &own, &error), r.command) << args[0];
        // Compared as strings, because equal pointers are not promised. A null becomes "-" first,
        // as a std::string must not be built from a null pointer.
        EXPECT_EQ(std::string(own ? own : "-"), std::string(r.own ? r.own : "-")) << args[0];
        if (r.command < 0) {
            // This holds because the refused rows have the offending argument first; a new row
            // with "-q" ahead of it would need another expected text. The argument is quoted
            // whole, "--raw-names=1" with its value.
            EXPECT_EQ(error, "'" + args[0] + "' cannot come before the command");
        }
    }
    // Kept apart from the rows, whose expected message has no suggestion at its end.
    std::vector<std::string> slip = {"--quite", "list"};
    std::vector<char *> argv = {slip[0].data(), slip[1].data()};
    std::string error;
    const char *own = nullptr;
    EXPECT_EQ(skip_global_options(2, argv.data(), 0, &own, &error), -1);
    EXPECT_EQ(error, "'--quite' cannot come before the command; did you mean '--quiet'?");
}

// The sizes the tool shows count by 1024, as the sizes it takes.
TEST(Sizes, AreShownInTheUnitsTheOptionsTake) {
    struct row {
        // A double, so that a row can sit just under a change of unit: 1023.9 MiB must not yet
        // turn into GiB. Bytes are shown whole, KiB and MiB with one decimal and GiB with two.
        double bytes;
        const char *text;
    };
    const row rows[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KiB"},
        {250000, "244.1 KiB"},
        {1457664, "1.4 MiB"},
        {1048576.0 * 1023.9, "1023.9 MiB"},
        {1073741824.0 * 2.05, "2.05 GiB"},
    };
    for (const row &r : rows) EXPECT_EQ(byte_size_text(r.bytes), r.text) << r.bytes;
}

// The progress line at given moments: the time left comes once a second has
// passed, from the rate so far; a count of one is "1 entry".
TEST(ProgressLine, ShowsTheRateAndTheTimeLeft) {
    struct row {
        uint64_t done, total;
        // A total of -1 means that the number of entries is not known, and the count then stands
        // without "/total". With a total, the noun follows it: "0/1 entry".
        long entries, entries_total;
        double seconds;
        const char *text;
    };
    // The time left is the remaining bytes over the average rate. In the 8 GiB row, 1 MiB in 2
    // seconds is 512 KiB/s; the 8191 MiB still to come take 16382 seconds, shown as 4:33:02. It is
    // left out when nothing has been done, as there is no rate to divide by, and when nothing
    // remains. The percentage is cut, not rounded up: 1 of 8192 MiB is 0%.
    const row rows[] = {
        {0, 250000, 0, -1, 0, "0 B of 244.1 KiB (0%), 0 entries, 0 B/s"},
        {1024, 4096, 1, -1, 0.5, "1.0 KiB of 4.0 KiB (25%), 1 entry, 2.0 KiB/s"},
        {1024, 4096, 1, 4, 1, "1.0 KiB of 4.0 KiB (25%), 1/4 entries, 1.0 KiB/s, 0:03 left"},
        {0, 1, 0, 1, 0, "0 B of 1 B (0%), 0/1 entry, 0 B/s"},
        {10ull << 20, 100ull << 20, 3, 88, 10, "10.0 MiB of 100.0 MiB (10%), 3/88 entries, 1.0 MiB/s, 1:30 left"},
        {1ull << 20, 8ull << 30, 2, -1, 2, "1.0 MiB of 8.00 GiB (0%), 2 entries, 512.0 KiB/s, 4:33:02 left"},
        {4096, 4096, 2, 2, 3, "4.0 KiB of 4.0 KiB (100%), 2/2 entries, 1.3 KiB/s"},
        {0, 4096, 0, -1, 5, "0 B of 4.0 KiB (0%), 0 entries, 0 B/s"},
    };
    for (const row &r : rows)
        EXPECT_EQ(progress_text(r.done, r.total, r.entries, r.entries_total, r.seconds), r.text) << r.text;
}

TEST(Parsers, NumbersAreBareDecimalsWithinTheirRange) {
    struct row {
        const char *text;
        unsigned long long low, high;
        bool ok;
        unsigned long long value;
    };
    // 18446744073709551617 is 2^64 + 1. Arithmetic that wrapped would make it 1, which is within
    // the range, so the range check alone could not refuse it.
    const row rows[] = {
        {"0", 0, 10, true, 0},
        {"10", 0, 10, true, 10},
        {"007", 0, 10, true, 7},
        {"11", 0, 10, false, 0},
        {"0", 1, 10, false, 0},
        {"", 0, 10, false, 0},
        {"+1", 0, 10, false, 0},
        {"-1", 0, 10, false, 0},
        {" 1", 0, 10, false, 0},
        {"1 ", 0, 10, false, 0},
        {"1x", 0, 10, false, 0},
        {"0x10", 0, 100, false, 0},
        // The longest number taken, and past 64 bits: refused, never wrapped.
        {"9999999999999999999", 0, UINT64_MAX, true, 9999999999999999999ull},
        {"18446744073709551617", 0, UINT64_MAX, false, 0},
        {"100000000000000000000000000000000000001", 0, UINT64_MAX, false, 0},
    };
    for (const row &r : rows) {
        // No row expects 12345, so finding it afterwards proves that a refusal left the caller's
        // variable untouched.
        unsigned long long v = 12345;
        EXPECT_EQ(parse_number(r.text, r.low, r.high, &v), r.ok) << '"' << r.text << '"';
        EXPECT_EQ(v, r.ok ? r.value : 12345) << '"' << r.text << '"';
    }
}

TEST(Parsers, VolumeSizesAreWholeBytesInAnyOfTheirForms) {
    struct row {
        const char *text;
        bool ok;
        uint64_t bytes;
    };
    // The upper bound is the largest 64-bit value, so the huge rows test the guard against
    // overflow and not the range. The lower bound is met exactly by "0.5k", 512 bytes, and missed
    // by "0.25k", 256.
    const uint64_t low = 512, high = UINT64_MAX;
    // A floppy's name is matched before any arithmetic: 1.44 x 2^20 is 1509949.44, not whole
    // bytes, so "1.44M" is valid by its name alone. 17592186044416M is 2^44 x 2^20, which would
    // wrap to 0. 9999999999999M would still fit in 64 bits, but its 13 digits are one more than
    // are taken.
    const row rows[] = {
        {"1024", true, 1024},
        {"1k", true, 1024},
        {"1K", true, 1024},
        {"2m", true, 2u << 20},
        {"1.5k", true, 1536},
        {"0.5k", true, 512},
        {"0.25M", true, 262144},
        {"1.44M", true, 1457664},  // the floppy, not 1.44 x 2^20
        {"1.44m", true, 1457664},
        {"1.2M", true, 1228800},
        {"360K", true, 368640},
        {"1.45M", false, 0},  // 1520435.2 bytes
        {"0.1k", false, 0},   // 102.4 bytes
        {"0.25k", false, 0},  // 256 bytes: below the least
        {"k", false, 0},
        {".5k", false, 0},
        {"1.k", false, 0},
        {"1.2.3k", false, 0},
        {"1kb", false, 0},
        // Every unit by 1024, also as the progress line writes it.
        {"1g", true, 1ull << 30},
        {"2GiB", true, 2ull << 30},
        {"1440KiB", true, 1474560},
        {"1.5MiB", true, 1572864},
        {"1.44MiB", false, 0},  // 1.44 x 2^20: no floppy's name
        {"1iB", false, 0},
        {"1KB", false, 0},
        {"9999999999G", true, 9999999999ull << 30},
        {"99999999999G", false, 0},  // 11 digits, past 64 bits
        {"-1k", false, 0},
        {"1 k", false, 0},
        {"100", false, 0},  // below the least
        // The most digits taken, and more: refused, never wrapped.
        {"999999999999M", true, 999999999999ull << 20},
        {"9999999999999M", false, 0},
        {"17592186044416M", false, 0},  // 2^64 bytes
    };
    for (const row &r : rows) {
        // 7 is below the lower bound, so no accepted size can equal it, and a refusal must leave
        // it in place.
        uint64_t v = 7;
        EXPECT_EQ(parse_volume_size(r.text, low, high, &v), r.ok) << r.text;
        EXPECT_EQ(v, r.ok ? r.bytes : 7) << r.text;
    }
}

// Another tool's word is only ever a suggestion: it names a command, and
// no command or alias is spelt as one (which would run a command the user
// did not name, or suggest one other than the command typed).
TEST(Parsers, EveryOtherToolsWordNamesACommandAndIsNoneItself) {
    // The table ends at a null name. The first check fails if a command is renamed or dropped
    // while a word still points to it, the second if a new command or alias takes a spelling that
    // the table already lists.
    for (const command_alias *w = bigfile_command_words; w->name; ++w) {
        EXPECT_NE(find_command(w->command), nullptr) << w->name;
        EXPECT_EQ(find_command(w->name), nullptr) << w->name;
    }
}

}  // namespace
