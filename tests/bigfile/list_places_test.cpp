// list -v and --json: where each entry's header and data begin (big file and
// offset) and the last big file its data reaches, checked against the
// offsets of the stream as the fixture laid it out and cut it.
#include "bigfile_fixture.h"

namespace {

class ListPlaces : public BigfileTest {};

// The big file that holds the stream's byte at `offset`, and the offset in
// it; an empty big file holds none.
std::pair<int, size_t> holding(const std::vector<size_t> &cuts, size_t offset) {
    int k = 0;
    while (k < (int)cuts.size() && cuts[k] <= offset) ++k;
    return {k, offset - (k == 0 ? 0 : cuts[k - 1])};
}

// The rows of a JSON listing, one entry a line.
std::vector<std::string> json_rows(const std::string &out) {
    std::vector<std::string> rows;
    for (size_t at = out.find("\n  {\"path\""); at != std::string::npos; at = out.find("\n  {\"path\"", at + 1))
        rows.push_back(out.substr(at + 1, out.find('\n', at + 1) - at - 1));
    return rows;
}

TEST_F(ListPlaces, JsonGivesWhereEachHeaderAndItsDataBeginAndWhereTheDataEnds) {
    const std::string a = literal_stream("first"), b = literal_stream(noise(3000, 3)), c = literal_stream("third");
    set_description base;
    base.directories = {"D"};
    base.entries = {{0, "A.TXT", a}, {1, "B.BIN", b}, {0, "C", c}, {0, "EMPTY", ""}};
    stored_set laid = parse_stream(set_stream(base));
    const stored_entry &ea = laid.entries[0], &eb = laid.entries[1];
    struct Case {
        const char *what;
        std::vector<size_t> cuts;
        bool last_missing;  // the last big file is not there: B's data runs out
    } cases[] = {
        {"one big file", {}, false},
        {"data across three big files, one of them empty", {eb.fields_end + 100, eb.fields_end + 100, eb.fields_end + 2000}, false},
        {"a header that ends a big file: the data begins the next", {eb.fields_end}, false},
        {"data that ends a big file: the next header begins the next", {ea.fields_end + a.size()}, false},
        {"the data runs out where the last big file there ends", {eb.fields_end + 1000, eb.fields_end + 2000}, true},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        remove_tree(work);
        make_directory(work, 0755);
        set_description set = base;
        set.cuts = k.cuts;
        int big_files = write_set(work, "P", set);
        if (k.last_missing) remove_tree(work + "/P.00" + std::to_string(big_files - 1));
        size_t present_end = k.last_missing ? k.cuts[big_files - 2] : SIZE_MAX;
        std::vector<std::string> expected;
        for (const stored_entry &e : laid.entries) {
            if (e.fields_start >= present_end) break;
            auto header = holding(k.cuts, e.fields_start);
            std::string data = "null", last = "null", first = "null";
            if (!e.data.empty() && e.fields_end < present_end) {
                auto begins = holding(k.cuts, e.fields_end);
                size_t end = std::min(e.fields_end + e.data.size(), present_end);
                first = std::to_string(begins.first);
                data = std::to_string(begins.second);
                last = std::to_string(holding(k.cuts, end - 1).first);
            }
            expected.push_back("\"big_file\": " + first + ", \"header_big_file\": " + std::to_string(header.first) +
                               ", \"offset\": " + std::to_string(header.second) + ", \"data_offset\": " + data +
                               ", \"last_big_file\": " + last);
        }
        for (const char *jobs : {"1", "4"}) {
            run_result r = bigfile({"list", "P", "--json", "-j", jobs});
            EXPECT_EQ(r.status, 1) << r.err;  // EMPTY cannot be decoded, and B may run out
            std::vector<std::string> rows = json_rows(r.out);
            ASSERT_EQ(rows.size(), expected.size()) << r.out;
            for (size_t i = 0; i < rows.size(); ++i)
                EXPECT_NE(rows[i].find(expected[i]), std::string::npos) << rows[i] << "\nwants " << expected[i];
        }
    }
}

TEST_F(ListPlaces, VerboseAddsTheColumnsInTheText) {
    set_description set;
    set.directories = {"D"};
    set.entries = {{0, "A.TXT", literal_stream("first")}, {1, "B.BIN", literal_stream(noise(300, 3))}};
    stored_set laid = parse_stream(set_stream(set));
    set.cuts = {laid.entries[1].fields_end + 10};
    ASSERT_EQ(write_set(work, "V", set), 2);
    const stored_entry &a = laid.entries[0], &b = laid.entries[1];
    auto at = [](size_t n) { return std::to_string(n); };
    const std::string heading =
        "PATH    COMPRESSED    DECODED RATIO CODING  DICT  STARTS IN  HEADER AT             DATA AT               ENDS IN";
    for (const char *jobs : {"1", "3"}) {
        run_result r = bigfile({"list", "V", "-v", "-j", jobs});
        EXPECT_EQ(r.status, 0);
        std::string rows = r.out.substr(0, r.out.find("\n\n"));
        std::vector<std::string> lines;
        for (size_t p = 0; p < rows.size();) {
            size_t end = rows.find('\n', p);
            if (end == std::string::npos) end = rows.size();
            lines.push_back(rows.substr(p, end - p));
            p = end + 1;
        }
        ASSERT_EQ(lines.size(), 3u) << r.out;
        EXPECT_EQ(lines[0], heading);
        // The columns after STARTS IN, as the stream lays them out.
        auto tail = [](const std::string &line) { return line.substr(line.find("V.00")); };
        EXPECT_EQ(tail(lines[1]), "V.000      V.000:" + at(a.fields_start) + std::string(16 - at(a.fields_start).size(), ' ') +
                                      "V.000:" + at(a.fields_end) + std::string(16 - at(a.fields_end).size(), ' ') + "V.000");
        EXPECT_EQ(tail(lines[2]), "V.000      V.000:" + at(b.fields_start) + std::string(16 - at(b.fields_start).size(), ' ') +
                                      "V.000:" + at(b.fields_end) + std::string(16 - at(b.fields_end).size(), ' ') + "V.001");
    }
    // --names lists no columns.
    EXPECT_EQ(bigfile({"list", "V", "-1", "-v"}).status, 2);
}

}  // namespace
