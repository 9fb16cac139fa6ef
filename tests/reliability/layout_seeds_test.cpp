// The layout fuzz target's seeds are valid sets: each unpacks whole, so the
// fuzzer starts from runs that reach the end.
#include <dirent.h>

#include "guarded.h"
#include "layout_input.h"

namespace {

TEST(LayoutSeeds, EachUnpacksWithStatusZero) {
    int seeds = 0;
    DIR *dir = opendir(LAYOUT_SEEDS);
    ASSERT_NE(dir, nullptr) << LAYOUT_SEEDS;
    while (struct dirent *e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        SCOPED_TRACE(e->d_name);
        std::string bytes = read_file(std::string(LAYOUT_SEEDS) + "/" + e->d_name);
        layout_input in = split_layout_input((const uint8_t *)bytes.data(), bytes.size());
        guarded_dirs d = make_guarded_dirs();
        write_big_files(d.work, "G", in.big_files);
        run_result r = run_guarded(d, {"G", std::to_string(in.count)});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(big_files_in(d.work, "G").empty());
        remove_tree(d.root);
        ++seeds;
    }
    closedir(dir);
    EXPECT_GT(seeds, 0);
}

}  // namespace
