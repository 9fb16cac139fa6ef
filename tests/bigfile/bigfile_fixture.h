// Test support for the bigfile tool: trees written from a description,
// sets read back and taken apart independently of the tool's own readers,
// and StormLib's explode as a second decoder.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "reference_coders.h"
#include "set_fixture.h"

// Text that compresses well.
std::string prose(size_t n);

// Files (path -> contents, "/" between levels) and empty directories below dir.
void make_tree(const std::string &dir, const std::map<std::string, std::string> &files,
               const std::vector<std::string> &empty_dirs = {});

// Expects the two trees to hold the same paths and the same bytes.
void expect_same_tree(const std::string &expected, const std::string &actual);

// dir/NAME.000, NAME.001, ... as far as they exist.
std::vector<std::string> read_big_files(const std::string &dir, const std::string &name);

struct stored_entry {
    uint8_t directory_index;
    std::string file_name;
    std::string data;
    size_t fields_start, fields_end;  // offsets of the three fields in the stream
};

struct stored_set {
    std::vector<std::string> directories;
    size_t header_size = 0;
    std::vector<stored_entry> entries;
};

// Takes a well-formed stream apart (a gtest failure when it is not).
stored_set parse_stream(const std::string &stream);

// The set's entries as "directory index:name", and with `data` "=" and the
// entry decoded after it (our decoder).
std::vector<std::string> entry_lines(const stored_set &set, bool data = false);
// The set whose stream is `stream` lists `directories` and holds `entries`
// (as entry_lines gives them).
void expect_set(const std::string &stream, const std::vector<std::string> &directories,
                const std::vector<std::string> &entries, bool data = false);

// StormLib's explode; *result is its return code. Only where the build has
// the reference coders (reference_coders.h).
std::string storm_explode(const std::string &data, unsigned *result);
// Our decoder, for builds without them; *result is its dcl_result.
std::string ours_explode(const std::string &data, unsigned *result);

class BigfileTest : public SetTest {
protected:
    run_result bigfile(const std::vector<std::string> &args, std::map<std::string, std::string> env = {}) {
        if (!env.count("TMP")) env["TMP"] = tmp;
        return run_binary(bigfile_binary(), work, args, env);
    }
    // A fresh directory below the scratch root.
    std::string fresh(const std::string &name) {
        std::string dir = root + "/" + name;
        make_directory(dir, 0755);
        return dir;
    }
    // Runs bigfile as the user nobody when the tests run as root, so that
    // file permissions hold for it; *why_not says why it cannot be done
    // (then nothing is run).
    run_result bigfile_unprivileged(const std::vector<std::string> &args, std::string *why_not);
    // A canary directory beside the others, and whether it is as it was made.
    void plant_canary() { write_file(fresh("canary") + "/KEEP", "canary"); }
    std::string canary_damage() const;
};
