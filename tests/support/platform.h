// What the tests need of the host that only POSIX has, or that Windows does
// otherwise. A test that needs a POSIX facility skips on Windows with the
// reason; the helpers below build on both and fail there (-1, false).
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
constexpr bool on_windows = true;
#define SKIP_ON_WINDOWS(why) GTEST_SKIP() << "on Windows: " << why
#else
constexpr bool on_windows = false;
#define SKIP_ON_WINDOWS(why) static_cast<void>(0)
#endif

// Rows of a looped table that cannot be set up on Windows, each with why.
using windows_rows = std::map<std::string, std::string>;
// On Windows, whether `row` is one of `rows`; then it is named in
// *passed_over, for SKIP_PASSED_OVER at the end of the test.
inline bool passed_over_on_windows(const windows_rows &rows, const std::string &row, std::string *passed_over) {
    auto it = rows.find(row);
    if (!on_windows || it == rows.end()) return false;
    *passed_over += (passed_over->empty() ? "" : "; ") + row + " (" + it->second + ")";
    return true;
}
#define SKIP_PASSED_OVER(passed_over) \
    if (!(passed_over).empty()) GTEST_SKIP() << "on Windows, rows passed over: " << (passed_over)

// The path separator of host paths the tools build themselves (TMP and the
// temporary name, -C DIR and an entry's path).
constexpr char tool_separator = on_windows ? '\\' : '/';

// mkdir with a mode (on Windows the mode is not used); 0 on success.
int make_directory(const std::string &path, unsigned mode = 0755);
// 0 on success; -1 on Windows, whose links the tests do not make.
int make_symlink(const std::string &target, const std::string &path);
int make_hard_link(const std::string &existing, const std::string &path);
int make_fifo(const std::string &path);
// A symlink's target; empty when path is none.
std::string link_target(const std::string &path);
// Whether path is a regular file (not followed) with one link.
bool is_file_of_one_link(const std::string &path);
// chmod, as far as the host has modes (Windows: write permission alone).
int change_mode(const std::string &path, unsigned mode);
bool running_as_root();
// A file's permission bits, not followed (0 on Windows, or when missing).
unsigned file_mode(const std::string &path);

// The signal tables name SIGHUP and SIGKILL, which Windows lacks; they are
// skipped there, and the numbers only have to exist.
#include <csignal>
#if defined(_WIN32) && !defined(SIGHUP)
#define SIGHUP 1
#endif
#if defined(_WIN32) && !defined(SIGKILL)
#define SIGKILL 9
#endif
// kill(); -1 on Windows.
int send_signal(int pid, int sig);
// The id of a process that has ended (and been reaped).
int ended_process_id();
// The user nobody's ids; false when there is none (always on Windows).
bool nobody_ids(int *uid, int *gid);
// In a child about to run a program: becomes the user uid:gid for good,
// without supplementary groups; false when it cannot (always on Windows).
bool become_user(int uid, int gid);
// Whether the user uid:gid may reach path: search every directory on the
// way and path itself, and read a file there (root alone can tell, by a
// child that becomes the user; false on Windows).
bool user_may_reach(const std::string &path, int uid, int gid);
int change_owner(const std::string &path, int uid, int gid);
// A small tmpfs at dir (made if missing), as root alone; false when not
// possible here (always on Windows).
bool mount_tmpfs(const std::string &dir, const std::string &options);
bool remount_read_only(const std::string &dir);
void unmount(const std::string &dir);
// alarm(); nothing on Windows.
void set_alarm(unsigned seconds);
// The peak memory of this process so far, in KiB.
long peak_memory_kib();

// Runs binary in cwd with TMP set, under an address-space limit in KiB,
// its standard error to a file; the status, or 128 + the signal. POSIX
// only: -1 on Windows.
int run_with_address_limit(const std::string &binary, const std::string &cwd, const std::string &tmp,
                           unsigned long kb, const std::vector<std::string> &args, std::string *out,
                           std::string *err);

// A run with standard error on a pseudo-terminal (POSIX only: status -1 on
// Windows).
struct terminal_run {
    int status;
    std::string err;  // what the terminal showed (standard error)
    std::string out;  // standard output, through a pipe
};
// Standard input is /dev/null, unless answers are given: then it is the
// terminal too, and each time the terminal has shown `question_end` once
// more, the next answer is typed there, and Enter (a run that asks more
// than there are answers is killed after a minute, status -1).
struct terminal_answers {
    std::string question_end;
    std::vector<std::string> lines;
};
terminal_run run_on_terminal(const std::string &binary, const std::string &cwd,
                             const std::vector<std::string> &args, const terminal_answers *answers = nullptr);
