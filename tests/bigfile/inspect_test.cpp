// list and test: a good set, a set with one broken entry in the middle, the
// walk past bad entries where the layout allows it, JSON read back by
// another parser, and how the set's big files are found.
#include <unistd.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cmath>
#include <filesystem>
#include <sstream>

#include "bigfile_fixture.h"
#include "emulation.h"

namespace {

std::string truncated(const std::string &stream) { return stream.substr(0, stream.size() - 2); }

using words = std::vector<std::string>;

// The words of the listing's line that begins with `path`.
words row(const std::string &listing, const std::string &path) {
    size_t at = listing.find("\n" + path + " ");
    if (at == std::string::npos) return {};
    std::istringstream line(listing.substr(at + 1, listing.find('\n', at + 1) - at - 1));
    words w;
    for (std::string word; line >> word;) w.push_back(word);
    return w;
}

// The ratio: the share of the decoded size saved, in whole percent.
long percent_saved(size_t compressed, size_t decoded) {
    return std::lround(100.0 * ((double)decoded - (double)compressed) / (double)decoded);
}
std::string saved(size_t compressed, size_t decoded) {
    return std::to_string(percent_saved(compressed, decoded)) + "%";
}

class Inspect : public BigfileTest {
protected:
    std::string a = prose(700), b = noise(900, 2), c = "third";
    // A.TXT in the top, B.BIN from L.000 over all of L.001 into L.002,
    // C in DATA\SOUND; the middle entry given as `middle`.
    set_description three(const set_entry &middle) {
        set_description set;
        set.directories = {"DATA", "DATA\\SOUND"};
        set.entries = {{0, "A.TXT", literal_stream(a)}, middle, {2, "C", literal_stream(c)}};
        size_t b_data = set_stream(set).find(middle.file_name) + middle.file_name.size() + 1 + 4;
        set.cuts = {b_data + 100, b_data + 400};
        return set;
    }
    std::vector<std::string> snapshot() {
        std::vector<std::string> v = read_big_files(work, "L");
        v.push_back(std::to_string(list_tree(work).size()));
        return v;
    }
};

TEST_F(Inspect, AGoodSetIsListedAndTestedGood) {
    write_set(work, "L", three({1, "B.BIN", literal_stream(b)}));
    run_result l = bigfile({"list", "L"});
    EXPECT_EQ(l.status, 0) << l.err;
    EXPECT_EQ(l.err, "");
    size_t a_size = literal_stream(a).size(), b_size = literal_stream(b).size();
    EXPECT_EQ(row(l.out, "A.TXT"),
              (words{"A.TXT", std::to_string(a_size), "700", saved(a_size, 700), "binary", "4096", "L.000"}));
    EXPECT_EQ(row(l.out, "DATA\\B.BIN"),
              (words{"DATA\\B.BIN", std::to_string(b_size), "900", saved(b_size, 900), "binary", "4096", "L.000"}));
    EXPECT_EQ(row(l.out, "DATA\\SOUND\\C"), (words{"DATA\\SOUND\\C", "10", "5", "-100%", "binary", "4096", "L.002"}));
    EXPECT_NE(l.out.find("directories (2):\n   1  DATA\n   2  DATA\\SOUND\n"), std::string::npos) << l.out;
    EXPECT_NE(l.out.find("\n3 entries (0 bad), "), std::string::npos) << l.out;
    EXPECT_NE(l.out.find(std::to_string(a.size() + b.size() + c.size()) + " bytes decoded, ratio " +
                         saved(a_size + b_size + 10, a.size() + b.size() + c.size()) + ", 3 big files"),
              std::string::npos) << l.out;
    // Byte for byte: the PATH column as wide as the widest path, found
    // before the first row is printed.
    auto right = [](const std::string &s, size_t width) { return std::string(width - s.size(), ' ') + s; };
    EXPECT_EQ(l.out.substr(0, l.out.find("\n\n") + 1),
              "PATH         COMPRESSED    DECODED RATIO CODING  DICT  STARTS IN\n"
              "A.TXT        " + right(std::to_string(a_size), 10) + "        700 " + right(saved(a_size, 700), 5) +
                  " binary  4096  L.000\n"
              "DATA\\B.BIN   " + right(std::to_string(b_size), 10) + "        900 " + right(saved(b_size, 900), 5) +
                  " binary  4096  L.000\n"
              "DATA\\SOUND\\C         10          5 -100% binary  4096  L.002\n");

    run_result t = bigfile({"test", "L", "3"});
    EXPECT_EQ(t.status, 0);
    EXPECT_EQ(t.out, "L: 3 entries, all good\n");
}

TEST_F(Inspect, OneBrokenEntryInTheMiddleIsReportedByBothAndTheSetStaysAsItWas) {
    write_set(work, "L", three({1, "B.BIN", truncated(literal_stream(b))}));
    auto before = snapshot();
    run_result l = bigfile({"list", "L"});
    EXPECT_EQ(l.status, 1);
    EXPECT_EQ(row(l.out, "DATA\\B.BIN"),
              (words{"DATA\\B.BIN", std::to_string(literal_stream(b).size() - 2), "-", "-", "binary", "4096", "L.000",
                     "error:", "compressed", "data", "truncated", "or", "corrupt"}));
    EXPECT_EQ(row(l.out, "DATA\\SOUND\\C"), (words{"DATA\\SOUND\\C", "10", "5", "-100%", "binary", "4096", "L.002"}));
    EXPECT_NE(l.out.find("3 entries (1 bad)"), std::string::npos);

    run_result t = bigfile({"test", "L"});
    EXPECT_EQ(t.status, 1);
    EXPECT_EQ(t.out,
              "bad entry 2, DATA\\B.BIN (data in L.000): compressed data truncated or corrupt\n"
              "L: 3 entries, 1 bad\n");
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Inspect, TestGoesOnPastABadStreamButStopsAtBrokenFields) {
    struct Case {
        const char *what;
        set_entry middle;
        std::string report;  // the line for the middle entry, or the stop
        std::string summary;
    } cases[] = {
        {"bad dictionary byte", {0, "B", std::string("\x00\x07\x01\xFF\x00", 5)},
         "bad entry 2, B (data in L.000): bad dictionary byte in the compressed data\n",
         "L: 3 entries, 1 bad\n"},
        {"bad coding byte", {0, "B", std::string("\x02\x06\x01\xFF\x00", 5)},
         "bad entry 2, B (data in L.000): bad literal coding byte in the compressed data\n",
         "L: 3 entries, 1 bad\n"},
        {"four bytes", {0, "B", std::string("\x00\x06\x01\xFF", 4)},
         "bad entry 2, B (data in L.000): compressed data too short (4 bytes or fewer)\n",
         "L: 3 entries, 1 bad\n"},
        {"no listed directory", {7, "B", literal_stream("b")},
         "bad entry 2, B (data in L.000): directory index names no listed directory\n", "L: 3 entries, 1 bad\n"},
        {"unsafe path", {1, "..", literal_stream("b")},
         "bad entry 2, DATA\\.. (data in L.000): unsafe destination path (a \"..\" level)\n",
         "L: 3 entries, 1 bad\n"},
        {"negative length", {0, "B", literal_stream("b"), -2}, "stopped: negative compressed length in L.000\n",
         "L: 1 entry, 0 bad, stopped before the end\n"},
        {"empty file name", {0, "", literal_stream("b")}, "stopped: empty file name in L.000\n",
         "L: 1 entry, 0 bad, stopped before the end\n"},
        {"empty file name in a listed directory", {1, "", literal_stream("b")},
         "stopped: empty file name in L.000\n", "L: 1 entry, 0 bad, stopped before the end\n"},
        {"file name of 13 characters", {0, "ABCDEFGHI.TXT", literal_stream("b")},
         "stopped: file name missing, cut off or longer than 12 characters in L.000\n",
         "L: 1 entry, 0 bad, stopped before the end\n"},
        {"length beyond the set", {0, "B", literal_stream("b"), 100000},
         "bad entry 2, B (data in L.000): data runs past the end of the last big file, L.002\n"
         "stopped: data runs past the end of the last big file, L.002\n",
         "L: 2 entries, 1 bad, stopped before the end\n"},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        remove_tree(work);
        make_directory(work, 0755);
        set_description set = three(c.middle);
        set.cuts.clear();
        set.cuts = {set_stream(set).size() - 5, set_stream(set).size() - 2};
        write_set(work, "L", set);
        auto before = snapshot();
        run_result t = bigfile({"test", "L"});
        EXPECT_EQ(t.status, 1);
        EXPECT_EQ(t.out, c.report + c.summary);
        EXPECT_EQ(snapshot(), before);
        run_result l = bigfile({"list", "L"});
        EXPECT_EQ(l.status, 1);
    }
}

// Names come back as stored: with --raw-names each byte is a character of
// its own value, and without it the text is the names in code page 437.
TEST_F(Inspect, JsonIsReadBackWithEveryByteOfTheNames) {
    SKIP_ON_WINDOWS("reads the JSON back with /usr/bin/python3, a program of the POSIX host");
    struct Case {
        const char *what;
        std::vector<std::string> options;
        const char *codec;  // Python's, to turn each name back into its bytes
    } cases[] = {
        {"bytes", {"--raw-names"}, "latin-1"},
        {"text", {}, "cp437"},
    };
    set_description set;
    set.directories = {"R\xC3\xA9S", "Q\"\\"};
    set.entries = {{1, std::string("\x01\xE9T.TXT"), literal_stream(a)},
                   {2, "B", truncated(literal_stream(b))},
                   {0, "C", literal_stream(c)}};
    set.cuts = {40};
    write_set(work, "J", set);
    size_t a_size = literal_stream(a).size(), b_size = truncated(literal_stream(b)).size();
    size_t c_size = literal_stream(c).size();
    for (auto &k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<std::string> args = {"list", "J", "--json"};
        args.insert(args.end(), k.options.begin(), k.options.end());
        run_result l = bigfile(args);
        EXPECT_EQ(l.status, 1);
        write_file(root + "/list.json", l.out);
        const char *script =
            "import json,sys\n"
            "d = json.load(open(sys.argv[1]))\n"
            "h = lambda s: s.encode(sys.argv[2]).hex()\n"
            "print(d['set'], [b['name'] for b in d['big_files']])\n"
            "for e in d['entries']:\n"
            "    print(h(e['path']), e['directory_index'], e['compressed'], e['decoded'], e['ratio'], e['coding'],\n"
            "          e['dictionary'], e['big_file'], e['error'])\n"
            "print([h(x) for x in d['directories']], d['totals'], d['stopped'])\n";
        run_result p = run_binary("/usr/bin/python3", root, {"-c", script, root + "/list.json", k.codec});
        ASSERT_EQ(p.status, 0) << p.err;
        EXPECT_EQ(p.out,
                  "J ['J.000', 'J.001']\n"
                  "52c3a9535c01e9542e545854 1 " + std::to_string(a_size) + " 700 " +
                      std::to_string(percent_saved(a_size, 700)) + " binary 4096 0 None\n"
                  "51225c42 2 " + std::to_string(b_size) +
                      " None None binary 4096 1 compressed data truncated or corrupt\n"
                  "43 0 " + std::to_string(c_size) + " 5 -100 binary 4096 1 None\n"
                  "['52c3a953', '51225c'] {'entries': 3, 'bad': 1, 'compressed': " +
                      std::to_string(a_size + b_size + c_size) + ", 'decoded': 705, 'ratio': " +
                      std::to_string(percent_saved(a_size + c_size, 705)) + ", 'not_decoded': 1, 'big_files': 2, "
                      "'bytes': " + std::to_string(set_stream(set).size()) + "} None\n");
    }
}

// bigfile under prlimit: a CPU-time limit, no file over 1 MB, and (but
// under the instrumented runtimes or an emulator, where the limit would
// fall on the runtime or the emulator) at most 64 MB of address space. Its
// output goes to files, so that a runaway writer meets the file limit;
// to /dev/null when `long_output`.
run_result run_bounded(const std::string &root, const std::string &work, const std::vector<std::string> &args,
                       bool long_output) {
    std::vector<std::string> full = {"--cpu=20", "--fsize=1048576"};
#ifndef TORVASK_INSTRUMENTED
    if (!tools_emulated) full.push_back("--as=67108864");
#endif
    std::string out = long_output ? "/dev/null" : root + "/out", err = long_output ? "/dev/null" : root + "/err";
    full.insert(full.end(), {"--", "/bin/sh", "-c", "exec \"$0\" \"$@\" >\"$OUT\" 2>\"$ERR\"", bigfile_binary()});
    full.insert(full.end(), args.begin(), args.end());
    run_result r = run_binary("/usr/bin/prlimit", work, full, {{"OUT", out}, {"ERR", err}});
    if (!long_output) {
        r.out = read_file(out);
        r.err = read_file(err);
    }
    return r;
}

// A set without directories of `n` entries "A" of length 0.
std::string small_entries(int n) {
    std::string s(2, '\0');
    for (int i = 0; i < n; ++i) s += std::string("\0A\0\0\0\0\0", 7);
    return s;
}

// Memory that runs out, on the walk's thread or a worker's, under limits of
// address space that leave room for some of the workers' stacks or none:
// the run ends with a message and status 1 and leaves no file half made.
TEST_F(Inspect, MemoryRunningOutOnAnyThreadEndsWithAMessage) {
    SKIP_ON_WINDOWS("needs prlimit to limit the address space");
#ifdef TORVASK_INSTRUMENTED
    GTEST_SKIP() << "the sanitizers' runtimes need more address space than any limit here";
#endif
    if (tools_emulated) GTEST_SKIP() << "under the emulator the address-space limit falls on the emulator";
    if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/prlimit to set the limits";
    std::map<std::string, std::string> files;
    for (int i = 1; i <= 300; ++i) files["T/F" + std::to_string(i) + ".BIN"] = noise(size_t(i) * 97, unsigned(i));
    make_tree(work + "/T", files);
    ASSERT_EQ(bigfile({"pack", "S", "T"}).status, 0);
    for (int mb : {16, 24, 32, 40, 48, 64}) {
        for (const char *jobs : {"1", "8", "32"}) {
            SCOPED_TRACE(std::to_string(mb) + " MB, " + jobs + " jobs");
            const std::string out = fresh("out");
            run_result r = run_binary("/usr/bin/prlimit", work,
                                      {"--as=" + std::to_string(mb << 20), "--", bigfile_binary(), "extract", "S",
                                       "-j", jobs, "-C", out});
            if (r.status != 0) {
                EXPECT_EQ(r.status, 1);
                EXPECT_NE(r.err, "");
                EXPECT_EQ(r.err.find("terminate"), std::string::npos) << r.err;
            }
            for (const auto &e : std::filesystem::recursive_directory_iterator(out))
                EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path();
        }
    }
}

TEST_F(Inspect, ZeroBytesAndManyEntriesKeepOutputAndMemoryBounded) {
    SKIP_ON_WINDOWS("needs prlimit and /bin/sh to set the limits");
    if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "no /usr/bin/prlimit to set the limits";
    struct Case {
        const char *what;
        std::vector<std::string> big_files;  // "" in the list: a link to /dev/zero
        bool long_output;
        std::string stop;     // where the walk stops, for the output
        std::string refused;  // or the message of every command, when the set is refused at once
    } cases[] = {
        {"5 MB of zero bytes as Z.001", {std::string(2, '\0'), std::string(5 << 20, '\0')}, false,
         "empty file name in Z.001", ""},
        // Not a regular file: the host layer opens none.
        {"a link to /dev/zero as Z.000", {""}, false, "", "bigfile: cannot open Z.000: Not a regular file\n"},
        // Each entry a line, nothing kept for the end.
        {"600000 small entries", {small_entries(600000)}, true, "", ""},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        remove_tree(work);
        make_directory(work, 0755);
        for (size_t i = 0; i < c.big_files.size(); ++i) {
            std::string path = at("Z.00" + std::to_string(i));
            if (c.big_files[i].empty()) {
                ASSERT_EQ(make_symlink("/dev/zero", path), 0);
            } else {
                write_file(path, c.big_files[i]);
            }
        }
        bool linked = c.big_files[0].empty();
        std::vector<std::string> before = linked ? std::vector<std::string>{} : read_big_files(work, "Z");
        std::string count = std::to_string(c.big_files.size());

        run_result t = run_bounded(root, work, {"test", "Z", count}, c.long_output);
        EXPECT_EQ(t.status, 1);
        run_result l = run_bounded(root, work, {"list", "Z", count}, c.long_output);
        EXPECT_EQ(l.status, 1);
        run_result j = run_bounded(root, work, {"list", "Z", count, "--json"}, c.long_output);
        EXPECT_EQ(j.status, 1);
        if (!c.refused.empty()) {
            for (const run_result *r : {&t, &l, &j}) {
                EXPECT_EQ(r->out, "");
                EXPECT_EQ(r->err, c.refused);
            }
        } else if (!c.long_output) {
            EXPECT_EQ(t.out, "stopped: " + c.stop + "\nZ: 0 entries, 0 bad, stopped before the end\n");
            EXPECT_EQ(l.out.substr(0, l.out.find("\n\n")), "PATH COMPRESSED    DECODED RATIO CODING  DICT  STARTS IN");
            EXPECT_NE(l.out.find("\nstopped: " + c.stop + "\n"), std::string::npos) << l.out;
            EXPECT_NE(j.out.find("\"stopped\": \"" + c.stop + "\"}\n"), std::string::npos) << j.out;
            std::string dest = fresh("dest");
            run_result x = run_bounded(root, work, {"extract", "Z", count, "-C", "../dest"}, false);
            EXPECT_EQ(x.status, 1);
            EXPECT_EQ(x.err, "bigfile: stopped: " + c.stop + "\n");
            EXPECT_EQ(list_tree(dest), std::vector<std::string>{});
            remove_tree(dest);
        }
        if (!linked) {
            EXPECT_EQ(read_big_files(work, "Z"), before);
        }
    }
}

TEST_F(Inspect, TheCountIsFoundWithoutAGapAndNamesMatchInAnyCase) {
    set_description set = three({1, "B.BIN", literal_stream(b)});
    std::string s = set_stream(set);
    // In lower case on disk; the name given in upper case.
    write_big_files(work, "l", {s.substr(0, set.cuts[0]), s.substr(set.cuts[0], set.cuts[1] - set.cuts[0]),
                                s.substr(set.cuts[1])});
    EXPECT_EQ(bigfile({"test", "L"}).out, "L: 3 entries, all good\n");

    // Without l.001 the set found is l.000 alone, which runs out inside B;
    // a count of 3 is refused at once.
    ASSERT_EQ(rename(at("l.001").c_str(), at("gone").c_str()), 0);
    run_result found = bigfile({"test", "L"});
    EXPECT_EQ(found.status, 1);
    EXPECT_EQ(found.err, "bigfile: warning: L.002 lies after the missing L.001 and is not part of the set\n");
    // POSIX names the big file as it is on disk; Windows opens it by the
    // name given, its file system ignoring case.
    const std::string last = on_windows ? "L.000" : "l.000";
    EXPECT_EQ(found.out,
              "bad entry 2, DATA\\B.BIN (data in " + last + "): data runs past the end of the last big file, " + last +
                  "\n" "stopped: data runs past the end of the last big file, " + last + "\n"
                  "L: 2 entries, 1 bad, stopped before the end\n");
    run_result counted = bigfile({"test", "L", "3"});
    EXPECT_EQ(counted.status, 1);
    EXPECT_EQ(counted.err, "bigfile: L.001 is missing (the count says 3)\n");
    EXPECT_EQ(counted.out, "");
    run_result none = bigfile({"list", "NONE"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "bigfile: no big file NONE.000: No such file or directory\n");
}

// What stands at a big file's name but is no file (links followed) is no
// big file: without a count the set ends before it, with a warning that
// says why; with a count it is refused as a missing big file is, saying
// what it is. NAME.000 is opened to say what it is. A link to nothing is a
// missing big file.
TEST_F(Inspect, WhatIsNoFileAtABigFilesNameIsNoBigFile) {
    struct Case {
        const char *what;
        const char *name;  // what stands there instead of a big file, or after the set
        enum { DIRECTORY, LINK_TO_DIRECTORY, FIFO, LINK_TO_NOTHING } kind;
        std::vector<std::string> args;
        int status;
        std::string err;
        std::string summary;  // test's last line
    } cases[] = {
        {"a directory after the set", "L.003", Case::DIRECTORY, {"test", "L"}, 0,
         "bigfile: warning: L.003 is a directory, not a big file: the set ends at L.002\n", "L: 3 entries, all good"},
        {"a directory after the set, the count given", "L.003", Case::DIRECTORY, {"test", "L", "3"}, 0, "",
         "L: 3 entries, all good"},
        {"a directory inside the set", "L.001", Case::DIRECTORY, {"test", "L"}, 1,
         "bigfile: warning: L.001 is a directory, not a big file: the set ends at L.000\n"
         "bigfile: warning: L.002 lies after L.001 and is not part of the set\n",
         "L: 2 entries, 1 bad, stopped before the end"},
        {"a directory inside the set, the count given", "L.001", Case::DIRECTORY, {"test", "L", "3"}, 1,
         "bigfile: L.001 is a directory, not a big file (the count says 3)\n", ""},
        {"a directory as the first", "L.000", Case::DIRECTORY, {"list", "L"}, 1,
         "bigfile: cannot open L.000: Is a directory\n", ""},
        {"a link to a directory after the set", "L.003", Case::LINK_TO_DIRECTORY, {"list", "L"}, 0,
         "bigfile: warning: L.003 is a directory, not a big file: the set ends at L.002\n", ""},
        {"a FIFO inside the set, the count given", "L.001", Case::FIFO, {"test", "L", "3"}, 1,
         "bigfile: L.001 is a device, a FIFO or a socket, not a big file (the count says 3)\n", ""},
        {"a link to nothing after the set", "L.003", Case::LINK_TO_NOTHING, {"test", "L"}, 0, "",
         "L: 3 entries, all good"},
        {"a link to nothing inside the set, the count given", "L.001", Case::LINK_TO_NOTHING, {"test", "L", "3"}, 1,
         "bigfile: L.001 is missing (the count says 3)\n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (on_windows && c.kind != Case::DIRECTORY) continue;  // links and FIFOs are POSIX's
        write_set(work, "L", three({1, "B.BIN", literal_stream(b)}));
        std::string path = at(c.name);
        std::filesystem::remove(path);
        switch (c.kind) {
        case Case::DIRECTORY: ASSERT_EQ(make_directory(path), 0); break;
        case Case::LINK_TO_DIRECTORY: ASSERT_EQ(make_symlink("..", path), 0); break;
#ifndef _WIN32
        case Case::FIFO: ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); break;
#else
        case Case::FIFO: break;
#endif
        case Case::LINK_TO_NOTHING: ASSERT_EQ(make_symlink("nowhere", path), 0); break;
        }
        run_result r = bigfile(c.args);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_EQ(r.err, c.err);
        if (!c.summary.empty()) {
            EXPECT_NE(r.out.find(c.summary + "\n"), std::string::npos) << r.out;
        }
        if (c.status == 0 && c.args[0] == "list") {
            EXPECT_NE(r.out.find("3 big files of"), std::string::npos) << r.out;
        }
        std::filesystem::remove(path);  // the link itself, not what it leads to
    }
}

TEST_F(Inspect, ATooSmallCountGetsAHint) {
    write_set(work, "L", three({1, "B.BIN", literal_stream(b)}));
    struct Case {
        std::vector<std::string> args;
        std::string out, err;
    } cases[] = {
        {{"test", "L", "1"},
         "bad entry 2, DATA\\B.BIN (data in L.000): data runs past the end of the last big file, L.000 "
         "(COUNT may be too small)\n"
         "stopped: data runs past the end of the last big file, L.000 (COUNT may be too small)\n"
         "L: 2 entries, 1 bad, stopped before the end\n",
         ""},
        // The entry that runs out is passed over, not tested.
        {{"test", "L", "--count", "2", "a.txt"},
         "stopped: data runs past the end of the last big file, L.001 (COUNT may be too small)\n"
         "L: 1 entry, 0 bad, stopped before the end\n",
         ""},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.args[1]);
        run_result r = bigfile(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
}

}  // namespace
