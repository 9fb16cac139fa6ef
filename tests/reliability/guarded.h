// A scratch directory laid out so that a run can be checked for anything it
// writes where it must not:
//   root/work     the tool's current directory, holding the set
//   root/tmp      TMP
//   root/tmp2     TMPDIR, where the temporary file goes when TMP fails
//   root/outside  a canary file that must stay as it is
// Runs are bounded in time and in file size, so a hang or a runaway writer
// fails instead of stalling or filling the disk.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "another_user.h"
#include "tool_run.h"

// Every big file NAME.NNN in dir, with its bytes.
std::map<std::string, std::string> big_files_in(const std::string &dir, const std::string &name);

struct guarded_dirs {
    std::string root, work, tmp, tmp2, outside;
};

guarded_dirs make_guarded_dirs();

// Runs torvask in dirs.work with TMP and TMPDIR pointing into the scratch
// directory, within the limits (status 128 + signal when one ends it).
run_result run_guarded(const guarded_dirs &d, const std::vector<std::string> &args,
                       std::map<std::string, std::string> env = {});

// The same run started directly, with launch options (a terminal, another
// user), within the same limits.
run_result run_guarded_with(const guarded_dirs &d, const std::vector<std::string> &args,
                            std::map<std::string, std::string> env, launch_options opts);
// Starts it and returns at once; collect it with collect_run and
// guarded_time_limit.
launched launch_guarded(const guarded_dirs &d, const std::vector<std::string> &args,
                        std::map<std::string, std::string> env, launch_options opts = {});
// The same run as another user (another_user.h), of the torvask it readied.
run_result run_guarded_as(const guarded_dirs &d, const another_user &user, const std::vector<std::string> &args,
                          std::map<std::string, std::string> env);
constexpr std::chrono::seconds guarded_time_limit{20};

// What is wrong with the scratch directory outside the work directory and the
// temporary directories: an unexpected entry at the top, or a touched
// canary. `also_allowed` names extra top-level entries. Empty when all is well.
std::string outside_damage(const guarded_dirs &d, const std::set<std::string> &also_allowed = {});

class GuardedTest : public ::testing::Test {
protected:
    guarded_dirs d;
    void SetUp() override { d = make_guarded_dirs(); }
    void TearDown() override { remove_tree(d.root); }
    run_result run(const std::vector<std::string> &args, std::map<std::string, std::string> env = {}) {
        return run_guarded(d, args, std::move(env));
    }
    std::string at(const std::string &rel) const { return d.work + "/" + rel; }
};
