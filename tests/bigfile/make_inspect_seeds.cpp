// Writes the seed inputs of the inspect fuzz target (fuzz/fuzz_inspect.cpp):
// small sets in the shapes list, test and extract meet, with the options
// bits of byte 0 set. Run: make_inspect_seeds fuzz/corpus/inspect
#include <cstdio>

#include "layout_input.h"
#include "tool_run.h"

namespace {

enum : uint8_t { OVERWRITE = 1 << 5, SKIP_EXISTING = 2 << 5, VERBOSE = 3 << 5, SET_IN_DEST = 1 << 7 };

set_description entries(std::vector<set_entry> e, std::vector<std::string> dirs = {}) {
    set_description s;
    s.entries = std::move(e);
    s.directories = std::move(dirs);
    return s;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_inspect_seeds DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    auto seed = [&](const char *name, const set_description &set, uint8_t flags = 0, int fault = 0) {
        std::string input = make_layout_input(set_parts(set), false, fault);
        input[0] = (char)((uint8_t)input[0] | flags);
        write_file(dir + "/" + name, input);
    };
    std::string good = literal_stream("good");

    seed("flat", entries({{0, "A.TXT", literal_stream("alpha")}, {0, "B", literal_stream("b")}}), VERBOSE);
    seed("tree", entries({{1, "A", literal_stream("a")}, {2, "B.BIN", literal_stream("bb")},
                          {3, "C", literal_stream("ccc")}, {0, "D", good}},
                         {"GAME", "GAME\\DATA\\", "\\ROOT", "C:\\X"}));

    // An entry over three big files, an empty big file, an entry after it.
    set_description spans = entries({{1, "LONG", literal_stream(std::string(300, 'x') + "end")}, {0, "LAST", good}},
                                     {"S"});
    size_t data = 2 + 2 + 1 + 5 + 4;
    size_t end = data + spans.entries[0].data.size();
    spans.cuts = {data + 10, data + 100, end, end};
    seed("spans", spans);

    // Bad entries that the walk goes on past, and one that stops it.
    seed("bad_entries", entries({{0, "CUT", literal_stream("partial output").substr(0, 12)},
                                 {9, "NOINDEX", good},
                                 {1, "..", good},
                                 {0, "\x1B\xC2\x9B\xE2\x80\xAE", good},
                                 {0, "AFTER", good},
                                 {0, "LONGER", good, 100000}},
                                {"D"}));
    // Destinations that cannot be created: a directory the set does not
    // list, a name that is a separator alone, an empty name.
    seed("uncreatable", entries({{0, "NODIR\\A.TXT", good}, {0, "\\", good}, {0, "OK", good}, {0, "", good}}));
    // The same name twice, the second bad, over the first.
    set_description twice = entries({{1, "SAME", good}, {1, "same", literal_stream("bad data").substr(0, 9)}}, {"D"});
    seed("twice_overwrite", twice, OVERWRITE);
    seed("twice_skip", twice, SKIP_EXISTING);
    // Entries named after the set's own big files, with the set in the
    // extraction directory.
    seed("own_big_files", entries({{0, "g.000", good}, {0, "G.001", good}, {0, "X", good}}), OVERWRITE | SET_IN_DEST);
    // Names in code page 437, which land in UTF-8: a listed directory and
    // its entry, and a file named like a temporary.
    seed("code_page", entries({{1, "F\x99" "LE", good}, {0, ".bigfile-\x80\x80\x80", good}}, {"D\x8E" "R"}));
    // A failed open somewhere in extract's run.
    seed("failed_call", entries({{0, "A", good}, {0, "B", good}}), 0, 14);
    return 0;
}
