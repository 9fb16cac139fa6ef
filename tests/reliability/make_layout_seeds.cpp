// Writes the seed inputs of the layout fuzz target: small valid sets in the
// shapes a set may take. Run: make_layout_seeds fuzz/corpus/layout
#include <cstdio>

#include "layout_input.h"
#include "tool_run.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_layout_seeds DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    auto seed = [&](const char *name, const set_description &set) {
        write_file(dir + "/" + name, make_layout_input(set_parts(set)));
    };

    set_description empty;
    seed("no_entries", empty);

    set_description flat;
    flat.entries = {{0, "A.TXT", literal_stream("alpha")}, {200, "B", literal_stream("b")}};
    seed("flat", flat);

    set_description tree;
    tree.directories = {"GAME", "GAME\\DATA\\", "\\ROOT", "C:\\X"};
    tree.entries = {{1, "A", literal_stream("a")}, {2, "B.BIN", literal_stream("bb")},
                    {3, "C", literal_stream("ccc")}, {4, "D", literal_stream("dddd")}};
    seed("tree", tree);

    // An entry over three big files, the middle one inside its data, then an
    // empty big file and an entry after it.
    set_description spans;
    spans.directories = {"S"};
    spans.entries = {{1, "LONG", literal_stream(std::string(300, 'x') + "end")}, {0, "LAST", literal_stream("z")}};
    size_t data = 2 + 2 + 1 + 5 + 4;
    size_t end = data + spans.entries[0].data.size();
    spans.cuts = {data + 10, data + 100, end, end};
    seed("spans", spans);
    return 0;
}
