// A scratch directory with a work directory the tool runs in and a private
// temporary directory (TMP) beside it.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tool_run.h"

class SetTest : public ::testing::Test {
protected:
    std::string root, work, tmp;
    void SetUp() override {
        root = make_scratch_dir();
        work = root + "/work";
        tmp = root + "/tmp";
        ASSERT_EQ(make_directory(work, 0755), 0);
        ASSERT_EQ(make_directory(tmp, 0700), 0);
    }
    void TearDown() override { remove_tree(root); }

    run_result torvask(const std::vector<std::string> &args,
                       std::map<std::string, std::string> env = {}) {
        if (!env.count("TMP")) env["TMP"] = tmp;
        return run_binary(torvask_binary(), work, args, env);
    }
    // As the tool names it: TMP and the name joined by the host's separator.
    std::string temp_file() const { return tmp + tool_separator + "_-_2"; }
    std::string at(const std::string &rel) const { return work + "/" + rel; }
};
