// Runs of a tool as another user. Root passes over file modes, so a test
// that needs a mode to hold runs the tool as the user nobody when the tests
// run as root. That user must reach the tool and every directory the run
// enters, and a build folder inside a private directory (a checkout under
// /root, a mktemp -d folder) is out of its reach: the tool, with the program
// its command starts, is then copied into a fresh directory of mode 0755 in
// the system's temporary directory, removed with this.
#pragma once
#include <string>
#include <vector>

#include "tool_run.h"

enum class tool_name { torvask, bigfile };

class another_user {
public:
    another_user() = default;
    another_user(const another_user &) = delete;
    another_user &operator=(const another_user &) = delete;
    ~another_user();

    // Readies runs of the tool as nobody, who must also enter each directory
    // of `enters` (which the test has opened to others); empty when it can be
    // done, else why not, and then nothing may be run.
    std::string prepare(tool_name tool, const std::vector<std::string> &enters);
    // The command to start, and the launch options that make the run the
    // user's (opts with the user's ids).
    const std::string &binary() const { return binary_; }
    launch_options options(launch_options opts = {}) const;

private:
    int uid_ = -1, gid_ = -1;
    std::string binary_, copy_dir_;
};
