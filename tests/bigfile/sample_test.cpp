// The bundled sample set unpacks with torvask into the bundled tree, so the
// two never drift apart.
#include "bigfile_fixture.h"

namespace {

class Sample : public BigfileTest {};

TEST_F(Sample, UnpacksIntoTheBundledTree) {
    std::string examples = std::string(TORVASK_SOURCE_DIR) + "/examples";
    std::vector<std::string> parts = read_big_files(examples, "SAMPLE");
    ASSERT_GE(parts.size(), 2u);
    write_big_files(work, "SAMPLE", parts);
    run_result r = torvask({"SAMPLE", std::to_string(parts.size())});
    EXPECT_EQ(r.status, 0) << r.out;
    expect_same_tree(examples + "/tree", work);
    run_result t = bigfile({"test", std::string(TORVASK_SOURCE_DIR) + "/examples/SAMPLE"});
    EXPECT_EQ(t.status, 0) << t.err;
}

}  // namespace
