// list's columns: the ratio of each entry and of the whole, in text and
// JSON, and the PATH column measured in the characters a terminal shows.
#include "bigfile_fixture.h"

namespace {

class ListColumns : public BigfileTest {};

// The part of a listing's line that begins with `path`, from its compressed
// size on, with the spaces between the columns as printed.
std::string after_path(const std::string &listing, const std::string &path) {
    size_t at = listing.find("\n" + path + " ");
    if (at == std::string::npos) return "";
    size_t end = listing.find('\n', at + 1);
    size_t sizes = listing.find_first_not_of(' ', at + 1 + path.size());
    return listing.substr(sizes, end - sizes);
}

// The saving is 100 x (decoded - compressed) / decoded, rounded to a whole
// percent with halves away from zero; the data is padded after its end to
// give each entry its compressed size exactly.
TEST_F(ListColumns, TheRatioIsTheShareSavedRoundedWithHalvesAwayFromZero) {
    std::string tree = fresh("tree");
    make_tree(tree, {{"A", std::string(200, 'a')}});
    ASSERT_EQ(bigfile({"pack", "P", "../tree"}).status, 0);
    std::string packed;
    for (auto &part : read_big_files(work, "P")) packed += part;
    std::string stream = parse_stream(packed).entries.at(0).data;
    ASSERT_LT(stream.size(), 131u);
    auto padded = [](const std::string &data, size_t size) { return data + std::string(size - data.size(), '\0'); };
    auto padded_to = [&](size_t size) { return padded(stream, size); };

    struct Case {
        const char *what;
        std::string name;
        std::string data;  // as stored
        std::string text;  // compressed, decoded and ratio as printed
        std::string json;  // the same fields in the JSON
    } cases[] = {
        {"a half above zero", "HALF", padded_to(131), "131        200   35%",
         "\"compressed\": 131, \"decoded\": 200, \"ratio\": 35,"},
        {"a half just above nothing saved", "SMALL", padded_to(199), "199        200    1%",
         "\"compressed\": 199, \"decoded\": 200, \"ratio\": 1,"},
        {"a half below zero", "LOSS", padded_to(201), "201        200   -1%",
         "\"compressed\": 201, \"decoded\": 200, \"ratio\": -1,"},
        {"an entry three times its data", "TRIPLE", padded_to(600), "600        200 -200%",
         "\"compressed\": 600, \"decoded\": 200, \"ratio\": -200,"},
        {"an empty entry", "EMPTY", padded(literal_stream(""), 8), "8          0     -",
         "\"compressed\": 8, \"decoded\": 0, \"ratio\": null,"},
        // Left out of the whole's ratio: its decoded size is not known.
        {"a bad entry", "BAD", padded_to(190).substr(0, 5), "5          -     -",
         "\"compressed\": 5, \"decoded\": null, \"ratio\": null,"},
    };
    set_description set;
    for (auto &c : cases) set.entries.push_back({0, c.name, c.data});
    write_set(work, "R", set);
    run_result l = bigfile({"list", "R"});
    run_result j = bigfile({"list", "R", "--json"});
    EXPECT_EQ(l.status, 1);
    EXPECT_EQ(j.status, 1);
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(after_path(l.out, c.name).substr(0, c.text.size()), c.text) << l.out;
        EXPECT_NE(j.out.find("{\"path\": \"" + c.name + "\", \"directory_index\": 0, " + c.json), std::string::npos)
            << j.out;
    }
    // 1139 bytes of the good entries for 800 decoded: -42.375%.
    EXPECT_NE(l.out.find("\n6 entries (1 bad), 1144 bytes compressed, 800 bytes decoded, ratio -42% (1 entry not decoded), 1 big file"),
              std::string::npos) << l.out;
    EXPECT_NE(j.out.find("\"compressed\": 1144, \"decoded\": 800, \"ratio\": -42, "), std::string::npos) << j.out;

    // Nothing decoded, nothing to compare with.
    write_set(work, "Z", set_description{{}, -1, {{0, "EMPTY", cases[4].data}}, {}});
    EXPECT_NE(bigfile({"list", "Z"}).out.find(", 0 bytes decoded, ratio -, "), std::string::npos);
    EXPECT_NE(bigfile({"list", "Z", "--json"}).out.find("\"decoded\": 0, \"ratio\": null, "), std::string::npos);
}

// Each name takes as many columns as it shows characters: a UTF-8 letter
// one, an escape \xNN four, and with --raw-names a byte that begins no
// UTF-8 character one.
TEST_F(ListColumns, ThePathColumnIsMeasuredInCharactersAsShown) {
    struct Case {
        const char *what;
        std::vector<std::string> options;
        std::string listing;  // the header and the rows
    } cases[] = {
        {"names in UTF-8", {},
         "PATH   COMPRESSED    DECODED RATIO CODING  DICT  STARTS IN\n"
         "A.TXT           6          1 -500% binary  4096  C.000\n"
         "üß.TXT          6          1 -500% binary  4096  C.000\n"
         "╔═╗             6          1 -500% binary  4096  C.000\n"
         "\\x01B           6          1 -500% binary  4096  C.000\n"},
        {"--raw-names", {"--raw-names"},
         "PATH      COMPRESSED    DECODED RATIO CODING  DICT  STARTS IN\n"
         "A.TXT              6          1 -500% binary  4096  C.000\n"
         "\\x81\xE1.TXT          6          1 -500% binary  4096  C.000\n"
         "\xC9\xCD\xBB                 6          1 -500% binary  4096  C.000\n"
         "\\x01B              6          1 -500% binary  4096  C.000\n"},
    };
    set_description set;
    set.entries = {{0, "A.TXT", literal_stream("a")},
                   {0, "\x81\xE1.TXT", literal_stream("b")},
                   {0, "\xC9\xCD\xBB", literal_stream("c")},
                   {0, "\x01" "B", literal_stream("d")}};
    write_set(work, "C", set);
    ASSERT_EQ(literal_stream("a").size(), 6u);
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"list", "C"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        run_result l = bigfile(args);
        EXPECT_EQ(l.status, 0) << l.err;
        EXPECT_EQ(l.out.substr(0, l.out.find("\n\n") + 1), c.listing);
    }
}

}  // namespace
