// A scratch directory that each test runs in: the host layer maps DOS paths
// below the current directory.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "host/dos_tree.h"
#include "host/host.h"
#include "host/host_tree.h"
#include "tool_run.h"

class ScratchDirTest : public ::testing::Test {
protected:
    std::string dir, before;
    dos_tree tree;  // the test's own, as a run's
    void SetUp() override {
        before = host_current_directory();
        dir = make_scratch_dir();
        ASSERT_EQ(host_change_directory(&tree, dir.c_str()), 0);
    }
    void TearDown() override {
        host_change_directory(&tree, before.c_str());
        remove_tree(dir);
    }
    // A file of `bytes` opened for reading by its DOS path.
    host_file *open_bytes(const std::string &name, const std::string &bytes) {
        write_file(dir + "/" + name, bytes);
        return host_open_dos(&tree, name.c_str(), "rb");
    }
};

// What is left of a stream, read to its end.
inline std::string rest_of(host_file *stream) {
    std::string out;
    char buf[256];
    while (size_t n = host_read(buf, sizeof buf, stream)) out.append(buf, n);
    return out;
}
