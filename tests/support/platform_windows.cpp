/*
 * Answers the same calls on Windows through std::filesystem and the Win32 API. Operations that are
 * not provided here do no work, and those with a result report failure or a neutral value: -1,
 * false, an empty string or a mode of 0. The tests can therefore link against one interface on
 * both hosts and decide by the result.
 */
#include <windows.h>
#include <psapi.h>

#include <filesystem>

#include "platform.h"
#include "tool_run.h"

namespace fs = std::filesystem;

int make_directory(const std::string &path, unsigned) {
    // While a deletion of the name is pending (a program that has just ended
    // may still hold it), the creation is refused as access denied.
    for (int tries = 0; tries < 200; ++tries) {
        std::error_code ec;
        if (fs::create_directory(to_path(path), ec)) return 0;
        // Only a refusal of access is worth another try, up to 200 times with 10 ms between, about
        // two seconds. A directory that already exists gives false with no error set, so it too
        // returns -1 at once.
        if (ec != std::errc::permission_denied) return -1;
        Sleep(10);
    }
    return -1;
}
int make_symlink(const std::string &, const std::string &) { return -1; }
int make_hard_link(const std::string &existing, const std::string &path) {
    std::error_code ec;
    fs::create_hard_link(to_path(existing), to_path(path), ec);
    return ec ? -1 : 0;
}
int make_fifo(const std::string &) { return -1; }
std::string link_target(const std::string &) { return ""; }

bool is_file_of_one_link(const std::string &path) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(to_path(path), ec)) && fs::hard_link_count(to_path(path), ec) == 1;
}

int change_mode(const std::string &path, unsigned mode) {
    std::error_code ec;
    // Only the owner's write bit of mode counts. 0644 contains 0200, so write permission is added;
    // 0555 does not, so all permissions are replaced by none, which makes the file read-only.
    fs::permissions(to_path(path), (mode & 0200) ? fs::perms::owner_write : fs::perms::none,
                    (mode & 0200) ? fs::perm_options::add : fs::perm_options::replace, ec);
    return ec ? -1 : 0;
}
bool running_as_root() { return false; }

int send_signal(int, int) { return -1; }

int ended_process_id() {
    // torvask without arguments prints its usage and ends at once.
    launched l = launch_binary(torvask_binary(), from_path(fs::temp_directory_path()), {});
    // The id is copied before collect_run gets the address of l and may change it.
    int pid = l.pid;
    collect_run(&l, std::chrono::seconds(60));
    return pid;
}

bool nobody_ids(int *, int *) { return false; }
bool become_user(int, int) { return false; }
bool user_may_reach(const std::string &, int, int) { return false; }
int change_owner(const std::string &, int, int) { return -1; }
bool mount_tmpfs(const std::string &, const std::string &) { return false; }
bool remount_read_only(const std::string &) { return false; }
void unmount(const std::string &) {}

long peak_memory_kib() {
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof pmc;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc)) return -1;
    // The size is in bytes, and the division gives KiB, the unit of the POSIX side.
    return (long)(pmc.PeakWorkingSetSize / 1024);
}

int run_with_address_limit(const std::string &, const std::string &, const std::string &, unsigned long,
                           const std::vector<std::string> &, std::string *, std::string *) {
    return -1;
}

terminal_run run_on_terminal(const std::string &, const std::string &, const std::vector<std::string> &,
                             const terminal_answers *) {
    return {-1, "no pseudo-terminal on Windows", ""};
}

void set_alarm(unsigned) {}

unsigned file_mode(const std::string &) { return 0; }
