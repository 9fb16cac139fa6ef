// Every file-service call of a full run, failed in turn through the host
// layer's switch. The set has sub-directories, an entry staged over three big
// files in several passes, an empty big file and an entry in a nested
// directory. Each faulted run must end with the message that its failing
// call calls for and status 1, or, where the tool deliberately passes over
// the result (closing a read stream, deleting at the end, an existence test
// with a safe fallback, noting which file a big file is, the decoder's last
// read, which meets the end of the data), with status 0 and everything
// extracted. A failed run keeps every big
// file and writes nothing outside the scratch directory.
#include <sstream>

#include "dcl/implode.h"
#include "guarded.h"
#include "trace.h"

namespace {

const std::vector<std::string> services = {"open",    "read",   "write",  "flush", "close",
                                           "setvbuf", "delete", "exists", "mkdir", "stat"};

struct extracted {
    std::string path;  // DOS form, as printed
    uint8_t index;
    std::string name;
    std::string contents;
};

// Text of words drawn at random: it compresses well, so the decoder copies
// matches as well as literals.
std::string words(size_t n) {
    static const char *const vocabulary[] = {"the ", "set ", "big ", "file ", "entry ", "is ", "read ",
                                             "staged ", "and ", "decoded ", "into ", "its ", "place. "};
    std::string s;
    uint32_t x = 12345;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        s += vocabulary[(x >> 16) % 13];
    }
    s.resize(n);
    return s;
}

std::string encoded(const std::string &data, dcl_coding coding, unsigned dict) {
    auto v = dcl_implode_vector((const uint8_t *)data.data(), data.size(), coding, dict, DCL_LEVEL_DEFAULT);
    return std::string(v.begin(), v.end());
}

struct fault_set {
    std::vector<std::string> directories{"SUB", "SUB\\DEEP"};
    std::vector<extracted> entries{{"A.TXT", 0, "A.TXT", "first entry\n"},
                                   {"SUB\\B.BIN", 1, "B.BIN", words(240000)},
                                   {"SUB\\DEEP\\C.TXT", 2, "C.TXT", words(3000)},
                                   {"D.TXT", 0, "D.TXT", "after an empty big file\n"}};
    set_description set;
    int big_files = 0;
    // The work directory after a successful run.
    std::map<std::string, std::string> tree{{"SUB/", ""}, {"SUB/DEEP/", ""}};

    fault_set() {
        set.directories = directories;
        // Literals only, binary coding with the largest dictionary, ASCII
        // coding with the smallest.
        const std::string data[] = {literal_stream(entries[0].contents),
                                    encoded(entries[1].contents, DCL_CODING_BINARY, 4096),
                                    encoded(entries[2].contents, DCL_CODING_ASCII, 1024),
                                    literal_stream(entries[3].contents)};
        for (size_t i = 0; i < entries.size(); ++i) {
            const extracted &e = entries[i];
            set.entries.push_back({e.index, e.name, data[i]});
            std::string host = e.path;
            for (auto &c : host) if (c == '\\') c = '/';
            tree[host] = e.contents;
        }
        // G.000 ends early in B's data, G.001 holds nothing but B's data, G.002
        // the rest of B (more than a full pass of staging) and C, G.003 is
        // empty, G.004 holds D.
        size_t header = 2 + 4 + 9;
        size_t b_data = header + (1 + 6 + 4 + set.entries[0].data.size()) + 1 + 6 + 4;
        size_t c_end = b_data + set.entries[1].data.size() + 1 + 6 + 4 + set.entries[2].data.size();
        set.cuts = {b_data + 1000, b_data + 3000, c_end, c_end};
        big_files = (int)set.cuts.size() + 1;
    }
};

// What the failure of one call must lead to.
struct expectation {
    int status = 1;            // 0, 1, or -1: either (0 only with everything extracted)
    std::string message;       // printed last when the status is 1
    int uncompressing = 0;     // "Uncompressing" lines before it
    bool temp_kept = false;    // the final deletion of the temporary file failed
    std::string big_file_kept; // a big file whose final deletion failed
    std::string what;          // the call, for the failure report
};

// The temporary working file as the tool names it: TMP and its name joined
// by the host's separator.
std::string temporary_name() { return std::string("@/tmp") + tool_separator + "_-_2"; }

// Each run has a scratch directory of its own: traces and messages name it
// "@", so that runs compare.
std::vector<traced_call> trace_of(const guarded_dirs &d) {
    auto calls = read_trace(d.root + "/trace");
    for (auto &c : calls)
        if (c.name.rfind(d.root, 0) == 0) c.name = "@" + c.name.substr(d.root.size());
    return calls;
}

std::string in_run(std::string s, const guarded_dirs &d) {
    for (size_t at = s.find("@/"); at != std::string::npos; at = s.find("@/", at + d.root.size()))
        s.replace(at, 1, d.root);
    return s;
}

std::string dos(const std::string &host) {
    std::string s = host.rfind("./", 0) == 0 ? host.substr(2) : host;
    for (auto &c : s) if (c == '/') c = '\\';
    return s;
}

// Walks the calls of a normal run as the run makes them and says, for each,
// what its failure must give.
std::vector<expectation> expectations(const std::vector<traced_call> &calls, const fault_set &fs,
                                      const std::string &temp) {
    enum { SETUP, HEADER, ENTRY, STAGE, REOPEN, DECODE } phase = SETUP;
    size_t header_reads = 1;
    for (auto &d : fs.directories) header_reads += d.size() + 1;
    size_t reads = 0, entry_reads = 0, entry = 0;
    int uncompressing = 0;
    std::string big, last_open;  // "big", "temp" or "dest"
    std::vector<expectation> out;
    for (size_t i = 0; i < calls.size(); ++i) {
        const traced_call &c = calls[i];
        const traced_call *next = i + 1 < calls.size() ? &calls[i + 1] : nullptr;
        const traced_call *prev = i > 0 ? &calls[i - 1] : nullptr;
        const std::string dest = entry < fs.entries.size() ? fs.entries[entry].path : "";
        expectation e;
        e.uncompressing = uncompressing;
        e.what = std::to_string(c.number) + " " + c.service + " " + c.name;
        if (c.service == "open" && c.name == temp) {
            last_open = "temp";
            e.message = "Could not open temporary file -> " + temp;
            if (phase == ENTRY) phase = STAGE;
        } else if (c.service == "open" && dos(c.name).rfind("G.", 0) == 0) {
            last_open = "big";
            big = dos(c.name);
            e.message = "Could not open -> " + big + " <- for reading";
            if (phase == SETUP) phase = HEADER;
            entry_reads = 0;
        } else if (c.service == "open") {
            last_open = "dest";
            e.message = "Could not open destination file -> " + dest;
            phase = DECODE;
        } else if (c.service == "setvbuf") {
            e.message = last_open == "big"    ? "Could not assign buffer for -> " + big
                        : last_open == "temp" ? "Could not assign buffer for temporary file -> " + temp
                                              : "Could not assign buffer for destination file -> " + dest;
            if (last_open == "dest") ++uncompressing;
        } else if (c.service == "read") {
            ++reads;
            if (phase == HEADER && reads == 1) {
                e.message = "ERROR - Could not read number of directories from big file";
            } else if (phase == HEADER && reads <= header_reads) {
                e.message = "Error reading directory list from big file";
                if (reads == header_reads) phase = ENTRY;
            } else if (phase == ENTRY) {
                size_t name = entry < fs.entries.size() ? fs.entries[entry].name.size() : 0;
                ++entry_reads;
                e.message = entry_reads == 1          ? "Error reading directory name index from big file"
                            : entry_reads <= name + 2 ? "Error reading file name from big file"
                                                      : "Error reading compressed file length from big file";
            } else if (phase == STAGE) {
                e.message = "Error reading " + big;
            } else {
                // The decoder's reads: losing the last one, which meets the
                // end of the data, loses nothing.
                e.message = "ERROR - could not uncompress compressed file -> " + dest;
                size_t j = i + 1;
                while (j < calls.size() && calls[j].service != "read" && calls[j].service != "close") ++j;
                if (j < calls.size() && calls[j].service == "close") e.status = -1;
            }
        } else if (c.service == "write" || c.service == "flush") {
            e.message = "Error writing " + dest;
        } else if (c.service == "close") {
            if (prev && prev->service == "flush") {
                e.message = "Error writing " + dest;
                if (phase == STAGE) phase = REOPEN;
                else if (phase == DECODE) phase = ENTRY, ++entry, entry_reads = 0;
            } else {
                e.status = 0;  // a read stream: the result is not examined
            }
        } else if (c.service == "exists") {
            // The temporary directory and name: a failed test falls back on
            // TMPDIR or the next number. A directory level that is missing
            // is then simply made; one that exists cannot be made again.
            bool then_made = next && next->service == "mkdir" && next->name == c.name;
            if (phase == SETUP || then_made) e.status = 0;
            else e.message = "ERROR - Could not create sub-directory -> " + dos(c.name);
        } else if (c.service == "stat") {
            // Which file a big file is, noted at the start so that no
            // destination reaches it: a failed test leaves that big file to
            // the test by its name, and to its identity once it is opened.
            e.status = 0;
        } else if (c.service == "mkdir") {
            e.message = "ERROR - Could not create sub-directory -> " + dos(c.name);
        } else if (c.service == "delete") {
            e.status = 0;
            if (c.name == temp) e.temp_kept = true;
            else e.big_file_kept = dos(c.name);
        }
        out.push_back(e);
    }
    return out;
}

std::string normal_output(const fault_set &fs, bool temp_kept, const std::string &temp) {
    std::string s;
    for (auto &e : fs.entries) s += "Uncompressing " + e.path + "\n";
    if (temp_kept) s += "Could not delete temporary working file: " + temp + "\n";
    return s + "All done!\n\n";
}

// Checks one faulted run; returns what is wrong with it, empty when nothing.
std::string check_run(const fault_set &fs, const guarded_dirs &d, const expectation &e,
                      const run_result &r, const std::map<std::string, std::string> &set_before,
                      const std::vector<traced_call> &normal, const std::vector<traced_call> &faulted,
                      unsigned long point) {
    std::ostringstream bad;
    const std::string temp = temporary_name();
    if (r.status != 0 && r.status != 1) bad << "status " << r.status << " (a crash or a hang)\n";
    if (e.status != -1 && r.status != e.status) bad << "status " << r.status << ", expected " << e.status << "\n";

    // The switch failed the call the normal trace numbers `point`.
    for (size_t i = 0; i < point && i < normal.size(); ++i) {
        if (i >= faulted.size() || faulted[i].service != normal[i].service || faulted[i].name != normal[i].name) {
            bad << "the faulted run left the normal calls before call " << i + 1 << "\n";
            break;
        }
    }

    auto work = list_tree(d.work);
    if (r.status == 1) {
        std::string want;
        for (int i = 0; i < e.uncompressing; ++i) want += "Uncompressing " + fs.entries[(size_t)i].path + "\n";
        want = in_run(want + e.message + "\n", d);
        if (r.out != want) bad << "output\n" << r.out << "expected\n" << want;
        if (big_files_in(d.work, "G") != set_before) bad << "the set changed\n";
        for (auto &p : work) {
            if (set_before.count(p)) continue;
            auto it = fs.tree.find(p);
            if (it == fs.tree.end()) bad << "unexpected " << p << " in the work directory\n";
            else if (p.back() != '/' && it->second.rfind(read_file(d.work + "/" + p), 0) != 0)
                bad << p << " holds what no run writes\n";
        }
    } else if (r.status == 0) {
        std::string want = in_run(normal_output(fs, e.temp_kept, temp), d);
        if (r.out != want) bad << "output\n" << r.out << "expected\n" << want;
        std::vector<std::string> tree;
        for (auto &[p, contents] : fs.tree) {
            tree.push_back(p);
            if (p.back() != '/' && (!path_exists(d.work + "/" + p) || read_file(d.work + "/" + p) != contents))
                bad << p << " is not extracted whole\n";
        }
        if (!e.big_file_kept.empty()) tree.push_back(e.big_file_kept);
        std::sort(tree.begin(), tree.end());
        if (work != tree) bad << "the work directory is not the extracted tree\n";
        if (list_tree(d.tmp2) != std::vector<std::string>{}) bad << "left in TMPDIR\n";
    }
    // The temporary file may stay after a failure; nothing else appears.
    for (auto &p : list_tree(d.tmp))
        if (p != "_-_2" && p != "_-_3") bad << "unexpected " << p << " in TMP\n";
    for (auto &p : list_tree(d.tmp2))
        if (p != "_-_2") bad << "unexpected " << p << " in TMPDIR\n";
    if (r.status == 0 && e.temp_kept != path_exists(d.tmp + "/_-_2")) bad << "the temporary file's deletion is wrong\n";
    bad << outside_damage(d, {"trace"});
    return bad.str();
}

TEST(FaultPoints, EveryCallOfAFullRunFailsCleanly) {
    fault_set fs;
    guarded_dirs d = make_guarded_dirs();
    ASSERT_EQ(write_set(d.work, "G", fs.set), fs.big_files);
    const std::string count = std::to_string(fs.big_files), temp = temporary_name();

    // The normal run and its trace.
    run_result normal_run = run_guarded(d, {"G", count}, {{"TORVASK_TRACE_CALLS", d.root + "/trace"}});
    ASSERT_EQ(normal_run.status, 0) << normal_run.out;
    ASSERT_EQ(normal_run.out, normal_output(fs, false, temp));
    std::vector<traced_call> normal = trace_of(d);
    remove_tree(d.root);

    // The switch must reach every call: numbered 1 to N without a gap, each a
    // known service, every service used.
    std::map<std::string, int> per_service;
    for (size_t i = 0; i < normal.size(); ++i) {
        ASSERT_EQ(normal[i].number, i + 1) << "a gap in the trace";
        ASSERT_NE(std::find(services.begin(), services.end(), normal[i].service), services.end())
            << "a service the test does not know: " << normal[i].service;
        ++per_service[normal[i].service];
    }
    for (auto &s : services) EXPECT_GT(per_service[s], 0) << s << " is never called";
    // Every byte of a directory name or file name is read with a request of
    // its own; fewer reads mean the run never got through the set.
    size_t layout_reads = 1;
    for (auto &dir : fs.directories) layout_reads += dir.size() + 1;
    for (auto &e : fs.entries) layout_reads += 1 + e.name.size() + 1 + 1;
    EXPECT_GE((size_t)per_service["read"], layout_reads);

    std::vector<expectation> expected = expectations(normal, fs, temp);
    // One point past the last call fails nothing: the normal run again.
    expectation past_end;
    past_end.status = 0;
    past_end.what = "past the last call";
    expected.push_back(past_end);

    int passed = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const unsigned long point = i + 1;
        guarded_dirs run_dirs = make_guarded_dirs();
        write_set(run_dirs.work, "G", fs.set);
        auto before = big_files_in(run_dirs.work, "G");
        run_result r = run_guarded(run_dirs, {"G", count},
                                   {{"TORVASK_FAIL_CALL", std::to_string(point)},
                                    {"TORVASK_TRACE_CALLS", run_dirs.root + "/trace"}});
        std::string wrong = check_run(fs, run_dirs, expected[i], r, before, normal,
                                      trace_of(run_dirs), point);
        if (wrong.empty()) ++passed;
        else ADD_FAILURE() << "failing call " << expected[i].what << ":\n" << wrong;
        remove_tree(run_dirs.root);
    }
    ::testing::Test::RecordProperty("fault_points", (int)expected.size());
    ::testing::Test::RecordProperty("fault_points_passed", passed);
    std::cout << "fault points: " << expected.size() << " tried, " << passed << " passed; a normal run makes "
              << normal.size() << " calls:";
    for (auto &s : services) std::cout << " " << s << " " << per_service[s];
    std::cout << "\n";
}

}  // namespace
