/*
 * Holds the support code that is the same on every host: path conversion, reading and writing of
 * whole files, the building of big-file sets and the short form of running a binary. A
 * set_description passes through set_stream, which lays it out as one byte string, then set_parts,
 * which cuts that string, and write_big_files, which stores the pieces under numbered names.
 * run_binary joins launch_binary and collect_run, which each host implements for itself.
 */
#include "tool_run.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

fs::path to_path(const std::string &path) {
#ifdef _WIN32
    // The char8_t string marks the bytes as UTF-8; a plain std::string would be read in the
    // system's narrow code page.
    return fs::path(std::u8string(path.begin(), path.end()));
#else
    return fs::path(path);
#endif
}

std::string from_path(const fs::path &path) {
    std::u8string s = path.generic_u8string();
    return std::string(s.begin(), s.end());
}

std::string read_file(const std::string &path) {
    std::ifstream in(to_path(path), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string &path, const std::string &bytes) {
    std::ofstream out(to_path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    if (!out) throw std::runtime_error("cannot write " + path);
}

bool path_exists(const std::string &path) {
    std::error_code ec;
    // symlink_status does not follow the last link, so a dangling symlink exists. Errors go into
    // ec and read as absent instead of throwing.
    return fs::exists(fs::symlink_status(to_path(path), ec));
}

std::vector<std::string> list_tree(const std::string &dir) {
    std::vector<std::string> out;
    const fs::path top = to_path(dir);
    for (auto &e : fs::recursive_directory_iterator(top)) {
        // Lexically: a symlink is listed under its own name, not its target's.
        std::string rel = from_path(e.path().lexically_relative(top));
        // is_directory follows symlinks, so a link to a directory needs the second test to be
        // listed without the slash.
        if (e.is_directory() && !e.is_symlink()) rel += "/";
        out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

static void put_le(std::string &s, uint64_t v, int bytes) {
    // Lowest byte first, and bits above the field are dropped: 300 in two bytes is 2C 01.
    for (int i = 0; i < bytes; ++i) s.push_back((char)((v >> (8 * i)) & 0xFF));
}

std::string set_stream(const set_description &set) {
    std::string s;
    // Only -1 stands for the list's real size. Other values, negative ones included, are stored as
    // given, so a test can write a count that does not match the list: -2 becomes FE FF.
    int64_t count = set.directory_count >= 0 || set.directory_count < -1
                        ? set.directory_count
                        : (int64_t)set.directories.size();
    put_le(s, (uint64_t)count, 2);
    for (auto &d : set.directories) {
        s += d;
        s.push_back('\0');
    }
    for (auto &e : set.entries) {
        s.push_back((char)e.directory_index);
        s += e.file_name;
        s.push_back('\0');
        put_le(s, (uint64_t)(e.length == -1 ? (int64_t)e.data.size() : e.length), 4);
        s += e.data;
    }
    return s;
}

std::string noise(size_t n, unsigned seed) {
    std::string s(n, '\0');
    // The + 7 keeps seed 0 from giving a state of zero, which the xorshift below could never
    // leave. Unsigned 32-bit arithmetic wraps the same way everywhere, so the bytes repeat on
    // every host.
    uint32_t x = seed * 2654435761u + 7;
    for (auto &c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = (char)(x >> 24);
    }
    return s;
}

std::string big_file(const std::string &name, size_t index) {
    char ext[32];
    // Three digits is the minimum width: index 7 gives ".007" and 1000 gives ".1000".
    snprintf(ext, sizeof ext, ".%03zu", index);
    return name + ext;
}

void write_big_files(const std::string &dir, const std::string &name,
                     const std::vector<std::string> &big_files) {
    for (size_t i = 0; i < big_files.size(); ++i) write_file(dir + "/" + big_file(name, i), big_files[i]);
}

std::vector<std::string> set_parts(const set_description &set) {
    std::string s = set_stream(set);
    std::vector<std::string> parts;
    size_t at = 0;
    for (size_t cut : set.cuts) {
        // The cuts must ascend and stay within the stream, since cut - at is unsigned and substr
        // throws when its start lies past the end. Cuts {4, 4} on 10 bytes give parts of 4, 0 and
        // 6 bytes, one part more than there are cuts.
        parts.push_back(s.substr(at, cut - at));
        at = cut;
    }
    parts.push_back(s.substr(at));
    return parts;
}

int write_set(const std::string &dir, const std::string &name, const set_description &set) {
    std::vector<std::string> parts = set_parts(set);
    write_big_files(dir, name, parts);
    return (int)parts.size();
}

std::string literal_stream(const std::string &data) {
    // The explicit length is needed because the first byte is zero, where a plain C string would
    // end.
    std::string out("\x00\x06", 2);
    uint32_t bits = 0;
    int n = 0;
    auto put = [&](uint32_t v, int len) {
        // Bits fill each byte from the lowest up. At most 7 are pending between calls, so adding 9
        // never exceeds 16 of the 32.
        bits |= v << n;
        n += len;
        while (n >= 8) {
            out.push_back((char)(bits & 0xFF));
            bits >>= 8;
            n -= 8;
        }
    };
    // The shift leaves the flag in the lowest bit, which goes out first: 'A' (0x41) becomes 0x82
    // in 9 bits. Empty data gives the four bytes 00 06 01 FF.
    for (unsigned char c : data) put((uint32_t)c << 1, 9);  // flag 0, then the byte
    put(1, 1);      // flag: match or end
    put(0, 7);      // the base-264 length code
    put(0xFF, 8);   // extra 255: end of data
    if (n) out.push_back((char)(bits & 0xFF));
    return out;
}

bool never_started(const run_result &r) {
    // The status alone does not decide: the child in launch_binary also exits with 126 or 127 when
    // its own setup fails, so the loader's or prlimit's words must be present as well.
    if (r.status != 126 && r.status != 127) return false;
    for (const char *words : {"error while loading shared libraries", "cannot allocate TLS", "Cannot allocate TLS",
                              "prlimit: "})
        if (r.err.find(words) != std::string::npos) return true;
    return false;
}

run_result run_binary(const std::string &binary, const std::string &cwd,
                      const std::vector<std::string> &args,
                      const std::map<std::string, std::string> &env) {
    return run_binary(binary, cwd, args, env, launch_options{});
}

run_result run_binary(const std::string &binary, const std::string &cwd, const std::vector<std::string> &args,
                      const std::map<std::string, std::string> &env, const launch_options &opts) {
    launched l = launch_binary(binary, cwd, args, env, opts);
    return collect_run(&l, std::chrono::minutes(2));
}

std::string torvask_binary() { return TORVASK_BINARY; }
std::string bigfile_binary() { return BIGFILE_BINARY; }
std::string torvask_program() { return TORVASK_PROGRAM; }
std::string bigfile_program() { return BIGFILE_PROGRAM; }
std::string tools_build_dir() { return TOOLS_BUILD_DIR; }

