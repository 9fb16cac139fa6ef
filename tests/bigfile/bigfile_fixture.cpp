/*
 * Builds input trees for the bigfile tests, takes stored sets apart and compares what comes out. A
 * set's joined stream goes through parse_stream, and entry_lines turns the result into short
 * strings that a test can list literally. Both decoders are driven by callbacks over a small
 * struct that holds the input, the read position and the output so far. The parser reports bad
 * input as a gtest failure and returns what it had read up to there.
 */
#include "bigfile_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "another_user.h"
#include "dcl/explode.h"

#if TORVASK_REFERENCE_CODERS
// C linkage does not check parameter types, so a prototype that differs from the library's would
// still link.
extern "C" unsigned int explode(unsigned int (*read_buf)(char *, unsigned int *, void *),
                                void (*write_buf)(char *, unsigned int *, void *), char *work_buf,
                                void *param);
#endif

std::string prose(size_t n) {
    static const char *words[] = {"the ", "big ", "file ", "set ", "holds ", "entries ", "and ", "directories ",
                                  "compressed ", "data\n"};
    std::string s;
    // The i / 3 term shifts the order: the first picks are 0, 7, 4, 2, and the sequence repeats
    // after 15 words instead of 10.
    for (unsigned i = 0; s.size() < n; ++i) s += words[(i * 7 + i / 3) % 10];
    // The last word may overshoot; cutting it makes the length exactly n.
    s.resize(n);
    return s;
}

static void make_dirs(const std::string &path) {
    // Makes the parents first: "a/b" gives "a", then "a/b". Starting at 1 keeps the leading slash
    // of an absolute path from giving an empty name. Results are ignored, since a level may exist
    // already.
    for (size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/') make_directory(path.substr(0, i), 0755);
}

void make_tree(const std::string &dir, const std::map<std::string, std::string> &files,
               const std::vector<std::string> &empty_dirs) {
    for (auto &[path, data] : files) {
        size_t slash = path.find_last_of('/');
        if (slash != std::string::npos) make_dirs(dir + "/" + path.substr(0, slash));
        write_file(dir + "/" + path, data);
    }
    for (auto &d : empty_dirs) make_dirs(dir + "/" + d);
}

void expect_same_tree(const std::string &expected, const std::string &actual) {
    std::vector<std::string> paths = list_tree(expected);
    // Compared first, so that the loop reads only paths found in both trees. Directories are
    // listed with a trailing "/", so empty ones count too. A mismatch returns from this function
    // only; the calling test goes on.
    ASSERT_EQ(list_tree(actual), paths);
    for (auto &p : paths)
        if (p.back() != '/') {
            EXPECT_EQ(read_file(actual + "/" + p), read_file(expected + "/" + p)) << p;
        }
}

std::vector<std::string> read_big_files(const std::string &dir, const std::string &name) {
    std::vector<std::string> v;
    // Stops at the first missing number, so a big file beyond a gap is not read.
    for (size_t i = 0; path_exists(dir + "/" + big_file(name, i)); ++i) v.push_back(read_file(dir + "/" + big_file(name, i)));
    return v;
}

stored_set parse_stream(const std::string &s) {
    stored_set set;
    size_t at = 2;
    EXPECT_GE(s.size(), 2u);
    if (s.size() < 2) return set;
    // Little-endian and signed: bytes 03 00 give 3, while 00 80 gives a negative count, and no
    // directory names are read.
    int count = (int16_t)((unsigned char)s[0] | (unsigned char)s[1] << 8);
    for (int i = 0; i < count; ++i) {
        size_t end = s.find('\0', at);
        EXPECT_NE(end, std::string::npos);
        if (end == std::string::npos) return set;
        set.directories.push_back(s.substr(at, end - at));
        at = end + 1;
    }
    // The count and the names with their terminators: for "A" and "SRC\LIB" it is 2 + 2 + 8 = 12.
    set.header_size = at;
    while (at < s.size()) {
        stored_entry e;
        e.fields_start = at;
        // Kept as stored: 0 means no directory, and n means directories[n - 1].
        e.directory_index = (uint8_t)s[at++];
        size_t end = s.find('\0', at);
        EXPECT_NE(end, std::string::npos);
        // The terminator and the four length bytes take end to end + 4, so end + 5 may equal the
        // size but not exceed it. This check keeps the reads below in bounds.
        if (end == std::string::npos || end + 5 > s.size()) return set;
        e.file_name = s.substr(at, end - at);
        at = end + 1;
        uint32_t length = 0;
        // The cast to unsigned char stops bytes from 0x80 up from being sign-extended over the
        // higher ones. Bytes 2C 01 00 00 give 300.
        for (int i = 0; i < 4; ++i) length |= (uint32_t)(unsigned char)s[at + i] << (8 * i);
        at += 4;
        e.fields_end = at;
        // Does not stop the parse: a length past the end fails the test, substr keeps the bytes
        // there are, and the loop then ends because at has passed the size.
        EXPECT_LE(at + length, s.size());
        e.data = s.substr(at, length);
        at += length;
        set.entries.push_back(e);
    }
    return set;
}

#if TORVASK_REFERENCE_CODERS
struct storm_io {
    const std::string *in;
    size_t at;
    std::string out;
};

static unsigned storm_read(char *buf, unsigned *size, void *param) {
    storm_io *io = static_cast<storm_io *>(param);
    // The last piece may be shorter than asked for, and after it the callback returns 0, which
    // tells the decoder that the input is used up.
    size_t n = std::min<size_t>(*size, io->in->size() - io->at);
    memcpy(buf, io->in->data() + io->at, n);
    io->at += n;
    return (unsigned)n;
}

static void storm_write(char *buf, unsigned *size, void *param) {
    static_cast<storm_io *>(param)->out.append(buf, *size);
}

std::string storm_explode(const std::string &data, unsigned *result) {
    storm_io io{&data, 0, {}};
    std::vector<char> work(65536, 0);
    *result = explode(storm_read, storm_write, work.data(), &io);
    return io.out;
}
#else
std::string storm_explode(const std::string &, unsigned *result) {
    // Keeps callers linking in a build without the reference coders; a test that gets here fails
    // when it runs.
    ADD_FAILURE() << "no reference decoder in this build";
    *result = 1;
    return {};
}
#endif

struct ours_io {
    const std::string *in;
    size_t at;
    std::string out;
};

// Sizes are 16-bit here but unsigned int in storm_read, so the two decoders cannot share
// callbacks.
static unsigned ours_read(char *buf, unsigned short *size, void *ctx) {
    ours_io *io = static_cast<ours_io *>(ctx);
    size_t n = std::min<size_t>(*size, io->in->size() - io->at);
    memcpy(buf, io->in->data() + io->at, n);
    io->at += n;
    return (unsigned)n;
}

static void ours_write(char *buf, unsigned short *size, void *ctx) {
    static_cast<ours_io *>(ctx)->out.append(buf, *size);
}

std::string ours_explode(const std::string &data, unsigned *result) {
    const std::string padded = data + '\0';  // a stream of 4 bytes is refused alone
    // io keeps a pointer to padded, which therefore has to outlive the decoding.
    ours_io io{&padded, 0, {}};
    std::vector<char> work(DCL_WORK_AREA_SIZE, 0);
    *result = dcl_explode(ours_read, ours_write, work.data(), &io);
    return io.out;
}

std::vector<std::string> entry_lines(const stored_set &set, bool data) {
    std::vector<std::string> lines;
    for (const stored_entry &e : set.entries) {
        std::string line = std::to_string(e.directory_index) + ":" + e.file_name;
        unsigned result;
        // The result code is not looked at; the comparison rests on the decoded bytes alone.
        if (data) line += "=" + ours_explode(e.data, &result);
        lines.push_back(line);
    }
    return lines;
}

void expect_set(const std::string &stream, const std::vector<std::string> &directories,
                const std::vector<std::string> &entries, bool data) {
    stored_set set = parse_stream(stream);
    EXPECT_EQ(set.directories, directories);
    EXPECT_EQ(entry_lines(set, data), entries);
}

// why_not is cleared first and tells the outcomes apart: when it is not empty, the returned result
// is a blank one and says nothing about the tool.
run_result BigfileTest::bigfile_unprivileged(const std::vector<std::string> &args, std::string *why_not) {
    why_not->clear();
    if (on_windows) {
        *why_not = "on Windows: needs directory modes (a read-only attribute does not keep files out of a directory)";
        return {};
    }
    // Without root, file modes already bind this process, so an ordinary run will do.
    if (!running_as_root()) return bigfile(args);
    // nobody must reach the work directory and read the set in it.
    chmod(root.c_str(), 0755);
    chmod(work.c_str(), 0755);
    // Directories need the execute bit to be searched, files only the read bit. Other users get no
    // write permission from either mode.
    for (const std::string &p : list_tree(work)) chmod((work + "/" + p).c_str(), p.back() == '/' ? 0755 : 0644);
    another_user nobody;
    *why_not = nobody.prepare(tool_name::bigfile, {work});
    if (!why_not->empty()) {
        *why_not = "as root: " + *why_not;
        return {};
    }
    return run_binary(nobody.binary(), work, args, {{"TMP", tmp}}, nobody.options());
}

std::string BigfileTest::canary_damage() const {
    std::string dir = root + "/canary";
    if (!path_exists(dir)) return "the canary directory is gone";
    // Compares the whole listing, so an added name counts as damage as much as a missing KEEP, and
    // the read below happens only when KEEP is there.
    if (list_tree(dir) != std::vector<std::string>{"KEEP"}) return "the canary directory holds other names";
    if (read_file(dir + "/KEEP") != "canary") return "the canary file changed";
    return "";
}
