// --volume-size: bytes, sizes in k and M (1024-based), and the floppies by
// their names, which mean their real capacities; anything else is a usage
// error that names the value.
#include "bigfile_fixture.h"

namespace {

class PackVolume : public BigfileTest {};

TEST_F(PackVolume, EachSizeIsTheLengthOfTheFirstBigFile) {
    // More than the largest floppy holds once packed: noise only grows.
    std::string tree = fresh("tree");
    make_tree(tree, {{"N", noise(2800000, 9)}});
    struct {
        const char *value;
        size_t bytes;
    } sizes[] = {
        {"160k", 163840},   {"180k", 184320},   {"320k", 327680},   {"360k", 368640},
        {"720k", 737280},   {"1.2M", 1228800},  {"1.44M", 1457664}, {"2.88M", 2949120},
        {"1.44m", 1457664},  // a floppy's name in either case
        {"1440k", 1474560},  // not a floppy's name: 1440 * 1024
        {"1.5M", 1572864},   {"12.5k", 12800},  {"64K", 65536},     {"100000", 100000},
    };
    for (auto &s : sizes) {
        SCOPED_TRACE(s.value);
        std::string out = fresh("out");
        run_result r = bigfile({"pack", "../out/V", "../tree", "--volume-size", s.value, "--level", "fast"});
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> parts = read_big_files(out, "V");
        ASSERT_GE(parts.size(), 2u);
        EXPECT_EQ(parts[0].size(), s.bytes);
        remove_tree(out);
    }
}

TEST_F(PackVolume, AnyOtherValueIsAUsageErrorThatNamesIt) {
    fresh("tree");
    const char *values[] = {
        "1.3k",   // not whole bytes
        "1.20M",  // not a floppy's name, and not whole bytes
        "17",     // below the fields of one entry
        "4096M",  // past 4 GB - 1
        "4G",     // no such suffix
        "k",      // no number
        "1.k",    // no fraction after the point
        "1.44MB", // more after the suffix
    };
    for (const char *v : values) {
        SCOPED_TRACE(v);
        run_result r = bigfile({"pack", "SET", "../tree", "--volume-size", v});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, std::string("bigfile: --volume-size \"") + v +
                             "\": give a number of bytes from 18 to 4294967295, a size in k, M or G that comes to whole "
                             "bytes (1440k, 1.5M), or a floppy: 160k, 180k, 320k, 360k, 720k, 1.2M, 1.44M, 2.88M\n"
                             "Try \"bigfile pack --help\".\n");
        EXPECT_EQ(list_tree(work), std::vector<std::string>{});
    }
}

}  // namespace
