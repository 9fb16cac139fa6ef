// Test support: scratch directories, big-file sets written from a
// description, and runs of the real binaries.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform.h"

// Paths are std::string throughout: the host's bytes on POSIX, UTF-8 on
// Windows (where "/" separates levels too).
std::filesystem::path to_path(const std::string &path);
std::string from_path(const std::filesystem::path &path);  // "/" between levels

// A fresh directory under the system's temporary directory, removed by
// remove_tree.
std::string make_scratch_dir();
void remove_tree(const std::string &path);

std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &bytes);
bool path_exists(const std::string &path);
// Every path below dir, relative to it, sorted; directories end in "/".
std::vector<std::string> list_tree(const std::string &dir);
// Every path below dir and what it is: "directory", "file " and its bytes,
// "link to " and its target, or "special". Nothing but regular files is
// opened, so a FIFO is safe here.
std::map<std::string, std::string> tree_snapshot(const std::string &dir);

struct set_entry {
    uint8_t directory_index = 0;
    std::string file_name;
    std::string data;         // the compressed bytes as stored
    int64_t length = -1;      // the stored length field; -1: data's size
};

struct set_description {
    std::vector<std::string> directories;
    int64_t directory_count = -1;  // the stored count; -1: the list's size
    std::vector<set_entry> entries;
    // Offsets in the whole stream at which a big file ends; an offset given
    // twice makes an empty big file. The last big file takes the rest.
    std::vector<size_t> cuts;
};

// The set as one byte stream.
std::string set_stream(const set_description &set);
// The set's stream cut into its big files' contents where set.cuts says.
std::vector<std::string> set_parts(const set_description &set);
// Writes dir/NAME.000, NAME.001, ...; returns the number of big files.
int write_set(const std::string &dir, const std::string &name, const set_description &set);
// Writes the big files given as raw bytes.
void write_big_files(const std::string &dir, const std::string &name,
                     const std::vector<std::string> &big_files);

// Bytes that look random, the same for a seed on every run and host.
std::string noise(size_t n, unsigned seed);

// A big file's name: NAME.000, NAME.001, ...
std::string big_file(const std::string &name, size_t index);

// A valid compressed stream of `data` holding literals only (binary coding,
// 4096-byte dictionary): enough for tests of the layout.
std::string literal_stream(const std::string &data);

struct run_result {
    int status = -1;  // exit status, or 128 + signal
    // Standard output, byte for byte; on Windows, where a program writes a
    // newline as CR LF into a pipe, with each CR LF read as LF (see
    // launch_options.out_is_data).
    std::string out;
    std::string err;  // CR LF read as LF on Windows too
};

struct launch_options;

// A run under a limit on address space that the limit let not even start,
// before any of the tool's own code ran: the loader could not map the
// program or its shared libraries, or the first thread's TLS, and says so
// with 127; or prlimit could not execute it (126 or 127). Neither tool
// exits so, and a signal reads 128 and more: a crash of the tool's own is
// no such run.
bool never_started(const run_result &r);

// Runs a binary with arguments in `cwd`. `env` adds or replaces variables
// (a value of "\x01" removes one). TMP defaults to cwd/../tmp when absent.
run_result run_binary(const std::string &binary, const std::string &cwd,
                      const std::vector<std::string> &args,
                      const std::map<std::string, std::string> &env = {});
run_result run_binary(const std::string &binary, const std::string &cwd, const std::vector<std::string> &args,
                      const std::map<std::string, std::string> &env, const launch_options &opts);

// A binary started by launch_binary: its process and the reading ends of its
// standard output and error (file descriptors of the C library on Windows
// too).
struct launched {
    int pid = -1;
    int out = -1, err = -1;
    void *process = nullptr;  // Windows: the process's handle
    bool out_is_data = false;
};

struct launch_options {
    bool out_on_terminal = false;  // standard output on a pseudo-terminal, raw (POSIX only)
    int uid = -1, gid = -1;        // run as this user and group (as root; POSIX only)
    // No file it writes grows past this (POSIX only: Windows has no such
    // limit; the time limit still ends a runaway writer there).
    uint64_t file_limit = 1u << 30;
    // Standard output is data, not text: on Windows its CR LF are kept.
    bool out_is_data = false;
    // Standard output appended to this file instead of a pipe, when not
    // empty (as a shell's >>).
    std::string out_append_to;
    // Standard input read from this file instead of the null device, when
    // not empty (as a shell's <).
    std::string in_from;
    // Standard output a pipe whose reader is gone before the start (POSIX
    // only), with SIGPIPE ignored or at its default.
    bool out_unread = false;
    bool sigpipe_ignored = false;
};

// Starts a binary as run_binary does, and returns at once.
launched launch_binary(const std::string &binary, const std::string &cwd, const std::vector<std::string> &args,
                       const std::map<std::string, std::string> &env = {}, const launch_options &opts = {});
// Reads its output until it ends; past the limit it is killed (status
// 128 + SIGKILL).
run_result collect_run(launched *l, std::chrono::seconds limit);

// The torvask binary under test: the command that starts it.
std::string torvask_binary();
std::string bigfile_binary();
// The program file that command starts: the same natively; under an
// emulator, the program its script hands to the emulator, which the script
// finds from its own place. Both lie in tools_build_dir().
std::string torvask_program();
std::string bigfile_program();
std::string tools_build_dir();
