/*
 * Looks up the ids of nobody, tests whether that user reaches both the command and its program,
 * and copies the two together when either is out of reach. The command path and ids handed out
 * later are set in prepare, so it must come first and return an empty string. The destructor
 * removes the copy.
 */
#include "another_user.h"

#include <filesystem>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

another_user::~another_user() {
    if (!copy_dir_.empty()) remove_tree(copy_dir_);
}

// Where the copy of a file of the build folder goes: its place below the
// build folder, so that a script still finds its program.
static std::string place_in_copy(const std::string &path) {
    // The trailing slash keeps /b/build from matching /b/build2/x; with it, /b/build/sub/x gives
    // sub/x.
    std::string build = tools_build_dir() + "/";
    return path.compare(0, build.size(), build) == 0 ? path.substr(build.size()) : from_path(to_path(path).filename());
}

std::string another_user::prepare(tool_name tool, const std::vector<std::string> &enters) {
    if (!nobody_ids(&uid_, &gid_)) return "needs the user nobody to run the tool as";
    bool is_torvask = tool == tool_name::torvask;
    const std::string command = is_torvask ? torvask_binary() : bigfile_binary();
    const std::string program = is_torvask ? torvask_program() : bigfile_program();
    binary_ = command;
    if (!user_may_reach(command, uid_, gid_) || !user_may_reach(program, uid_, gid_)) {
        // Stored before the steps that can fail, so the destructor removes a half-made copy too.
        copy_dir_ = make_scratch_dir();
        if (change_mode(copy_dir_, 0755) != 0) return "cannot open " + copy_dir_ + " to the user nobody";
        for (const std::string &file : {command, program}) {
            const fs::path place = to_path(place_in_copy(file));
            fs::path to = to_path(copy_dir_);
            std::error_code ec;
            for (auto level = place.begin(); level != place.end(); ++level) {
                to /= *level;
                if (std::next(level) == place.end()) break;
                fs::create_directory(to, ec);
                // Set explicitly, because the umask may have narrowed the mode the directory was
                // created with.
                change_mode(from_path(to), 0755);
            }
            // Should command and program be one path, the second pass overwrites the first copy
            // instead of failing.
            fs::copy_file(to_path(file), to, fs::copy_options::overwrite_existing, ec);
            if (ec || change_mode(from_path(to), 0755) != 0) return "cannot copy " + file + " into " + copy_dir_;
        }
        binary_ = copy_dir_ + "/" + place_in_copy(command);
        if (!user_may_reach(binary_, uid_, gid_))
            return "the user nobody can reach neither " + command + " nor its copy in " + copy_dir_;
    }
    for (const std::string &dir : enters)
        if (!user_may_reach(dir, uid_, gid_)) return "the user nobody cannot enter " + dir;
    return "";
}

launch_options another_user::options(launch_options opts) const {
    opts.uid = uid_;
    opts.gid = gid_;
    return opts;
}
