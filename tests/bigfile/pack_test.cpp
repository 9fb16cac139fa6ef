// Packing: a tree round trips through torvask byte for byte, in the
// documented order, and the set is cut only where the layout allows.
#include "bigfile_fixture.h"
#include "trace.h"

namespace {

class Pack : public BigfileTest {
protected:
    std::string tree, out;
    void SetUp() override {
        BigfileTest::SetUp();
        tree = fresh("tree");
        out = fresh("out");
    }
    // Unpacks a copy of out/NAME with torvask in a fresh directory.
    std::string unpack_copy(const std::string &name, int count) {
        std::string dir = fresh("unpacked");
        std::vector<std::string> parts = read_big_files(out, name);
        write_big_files(dir, name, parts);
        run_result r = run_binary(torvask_binary(), dir, {name, std::to_string(count)}, {{"TMP", tmp}});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(r.out.size() >= 11 && r.out.substr(r.out.size() - 11) == "All done!\n\n") << r.out;
        return dir;
    }
};

TEST_F(Pack, ATreeRoundTripsThroughTorvaskInTheDocumentedOrder) {
    make_tree(tree,
              {{"README.TXT", prose(3000)},
               {"BIG.BIN", noise(9000, 1)},  // runs over several big files
               {"EMPTY.TXT", ""},
               {"a.c", "int main() { return 0; }\n"},
               {"SRC/MAIN.CPP", prose(500)},
               {"SRC/LIB/X.H", "#pragma once\n"},
               {"ONLY/DEEP/F", "f"},  // ONLY holds nothing but a directory
               {"Z/1", std::string(1, '\0')}},
              {"EMPTYDIR", "ONLY/VOID"});
    run_result r = bigfile({"pack", "../out/GAME", "../tree", "--volume-size", "2000"});
    ASSERT_EQ(r.status, 0) << r.err;
    int count = (int)read_big_files(out, "GAME").size();
    ASSERT_GE(count, 5);
    EXPECT_NE(r.out.find(std::to_string(count) + " big files: torvask GAME " + std::to_string(count) + "\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.err, "");

    // Names sorted by byte order, each directory just before its contents;
    // ONLY is made on the way to ONLY\DEEP and ONLY\VOID.
    std::string stream;
    for (auto &p : read_big_files(out, "GAME")) stream += p;
    stored_set set = parse_stream(stream);
    EXPECT_EQ(set.directories, (std::vector<std::string>{"EMPTYDIR", "ONLY\\DEEP", "ONLY\\VOID", "SRC",
                                                         "SRC\\LIB", "Z"}));
    std::vector<std::string> order;
    for (auto &e : set.entries) order.push_back(std::to_string(e.directory_index) + ":" + e.file_name);
    EXPECT_EQ(order, (std::vector<std::string>{"0:BIG.BIN", "0:EMPTY.TXT", "2:F", "0:README.TXT", "5:X.H",
                                               "4:MAIN.CPP", "6:1", "0:a.c"}));
    // The empty file is its 4-byte stream and one padding byte.
    EXPECT_EQ(set.entries[1].data.size(), 5u);

    expect_same_tree(tree, unpack_copy("GAME", count));
}

TEST_F(Pack, TheSetIsCutOnlyWhereTheLayoutAllows) {
    // Names of every length from 1 to 12, data of many sizes.
    std::map<std::string, std::string> files;
    for (int i = 1; i <= 12; ++i)
        files[std::string("D").append(std::to_string(i % 3)) + "/" + std::string((size_t)i, (char)('A' + i))] = noise((size_t)(i * 37), (unsigned)i);
    make_tree(tree, files);
    for (int big_file_size : {18, 19, 23, 31, 64, 200}) {
        SCOPED_TRACE(big_file_size);
        remove_tree(out);
        out = fresh("out");
        run_result r = bigfile({"pack", "../out/CUT", "../tree", "--volume-size", std::to_string(big_file_size)});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> parts = read_big_files(out, "CUT");
        std::vector<size_t> ends;  // offset in the stream at which each big file ends
        std::string stream;
        for (auto &p : parts) {
            EXPECT_LE(p.size(), (size_t)big_file_size);
            EXPECT_FALSE(p.empty());
            stream += p;
            ends.push_back(stream.size());
        }
        stored_set set = parse_stream(stream);
        ASSERT_EQ(set.entries.size(), 12u);
        EXPECT_GE(ends[0], set.header_size);
        for (size_t k = 0; k + 1 < ends.size(); ++k) {
            for (auto &e : set.entries)
                EXPECT_FALSE(e.fields_start < ends[k] && ends[k] < e.fields_end)
                    << "fields of " << e.file_name << " split at " << ends[k];
            // A big file ends short only where the next fields would not fit.
            if (parts[k].size() < (size_t)big_file_size) {
                bool fields_follow = false;
                for (auto &e : set.entries)
                    if (e.fields_start == ends[k]) fields_follow = parts[k].size() + (e.fields_end - e.fields_start) > (size_t)big_file_size;
                EXPECT_TRUE(fields_follow) << "big file " << k << " ends early at " << ends[k];
            }
        }
        std::string dir = fresh("x");
        write_big_files(dir, "CUT", parts);
        run_result u = run_binary(torvask_binary(), dir, {"CUT", std::to_string(parts.size())}, {{"TMP", tmp}});
        EXPECT_EQ(u.status, 0) << u.out;
        expect_same_tree(tree, dir);
        remove_tree(dir);
    }
}

TEST_F(Pack, ForceReplacesAnOlderSetAndItsLeftoverBigFiles) {
    make_tree(tree, {{"A", noise(3000, 3)}});
    ASSERT_EQ(bigfile({"pack", "../out/OLD", "../tree", "--volume-size", "500"}).status, 0);
    size_t old_count = read_big_files(out, "OLD").size();
    ASSERT_GT(old_count, 3u);
    // Replaced whatever the case of the old names.
    for (size_t i = 0; i < old_count; ++i) {
        char from[32], to[32];
        snprintf(from, sizeof from, "/OLD.%03zu", i);
        snprintf(to, sizeof to, "/old.%03zu", i);
        ASSERT_EQ(rename((out + from).c_str(), (out + to).c_str()), 0);
    }
    remove_tree(tree);
    tree = fresh("tree");
    make_tree(tree, {{"B", "small"}});
    run_result refused = bigfile({"pack", "../out/OLD", "../tree"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("OLD.000 exists (use --force"), std::string::npos) << refused.err;

    run_result r = bigfile({"pack", "../out/OLD", "../tree", "--force"});
    ASSERT_EQ(r.status, 0) << r.err;
    // POSIX writes over the spelling on disk; Windows renames into the name
    // given, its file system ignoring case.
    EXPECT_EQ(list_tree(out), std::vector<std::string>{on_windows ? "OLD.000" : "old.000"});
    std::string dir = fresh("x");
    write_big_files(dir, "OLD", {read_file(out + "/old.000")});
    ASSERT_EQ(run_binary(torvask_binary(), dir, {"OLD", "1"}, {{"TMP", tmp}}).status, 0);
    expect_same_tree(tree, dir);
}

TEST_F(Pack, AReplacementThatFailsPartWayLeavesTheOlderSetWhole) {
    // Each rename of the replacement fails in turn (the host layer's
    // switch): moving an old big file aside, or putting a new one in place.
    make_tree(tree, {{"A", noise(3000, 3)}});
    ASSERT_EQ(bigfile({"pack", "../out/OLD", "../tree", "--volume-size", "700"}).status, 0);
    std::vector<std::string> old_set = read_big_files(out, "OLD");
    ASSERT_GE(old_set.size(), 3u);
    remove_tree(tree);
    tree = fresh("tree");
    make_tree(tree, {{"B", noise(2000, 4)}});
    std::string trace = root + "/trace";
    std::string copy = fresh("copy");
    write_big_files(copy, "OLD", old_set);
    ASSERT_EQ(run_binary(bigfile_binary(), work, {"pack", "../copy/OLD", "../tree", "--volume-size", "700", "--force"},
                         {{"TMP", tmp}, {"TORVASK_TRACE_CALLS", trace}})
                  .status,
              0);
    std::vector<unsigned long> renames;
    for (auto &call : read_trace(trace))
        if (call.service == "rename") renames.push_back(call.number);
    ASSERT_GE(renames.size(), 4u);  // old ones aside, then new ones in
    for (unsigned long n : renames) {
        SCOPED_TRACE("failing call " + std::to_string(n));
        run_result r = bigfile({"pack", "../out/OLD", "../tree", "--volume-size", "700", "--force"},
                               {{"TORVASK_FAIL_CALL", std::to_string(n)}});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(read_big_files(out, "OLD"), old_set);
        EXPECT_EQ(list_tree(out).size(), old_set.size()) << "no temporary or moved file is left";
    }
}

TEST_F(Pack, AnEmptyTreeIsAHeaderAlone) {
    run_result r = bigfile({"pack", "../out/NONE", "../tree"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("1 big file: torvask NONE 1\n"), std::string::npos) << r.out;
    EXPECT_EQ(read_big_files(out, "NONE"), std::vector<std::string>{std::string("\0\0", 2)});
}

}  // namespace
