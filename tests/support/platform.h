// What the tests need of the host that only POSIX has, or that Windows does
// otherwise. A test that needs a POSIX facility skips on Windows with the
// reason; the helpers below build on both and fail there (-1, false).
#pragma once
#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
constexpr bool on_windows = true;
#define SKIP_ON_WINDOWS(why) GTEST_SKIP() << "on Windows: " << why
#else
constexpr bool on_windows = false;
#define SKIP_ON_WINDOWS(why) static_cast<void>(0)
#endif

// The path separator of host paths the tools build themselves (TMP and the
// temporary name, -C DIR and an entry's path).
constexpr char host_separator = on_windows ? '\\' : '/';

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
