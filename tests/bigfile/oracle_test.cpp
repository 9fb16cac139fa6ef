// Every coding, dictionary size and level of pack, decoded by StormLib's
// explode as well as by torvask: the entries are valid streams for another
// decoder too, the empty file included.
#include <algorithm>
#include <cstring>

#include "bigfile_fixture.h"
#include "dcl/implode.h"

namespace {

// A read cursor over a borrowed string: `data` is a reference, so the string must outlive the
// source, and `at` counts the bytes already handed out.
struct string_source {
    const std::string &data;
    size_t at;
};

// Hands out at most `n` bytes and moves the cursor by as many. `at` never passes the size, so the
// subtraction cannot wrap, and once the string is used up each call returns 0.
size_t read_string(void *ctx, uint8_t *buf, size_t n) {
    auto *s = static_cast<string_source *>(ctx);
    n = std::min(n, s->data.size() - s->at);
    std::memcpy(buf, s->data.data() + s->at, n);
    s->at += n;
    return n;
}

bool append_string(void *ctx, const uint8_t *buf, size_t n) {
    static_cast<std::string *>(ctx)->append(reinterpret_cast<const char *>(buf), n);
    return true;
}

class Oracle : public BigfileTest {
protected:
    // The keys are also the names expected in the set, since both tests look the original bytes up
    // by an entry's `file_name`. TEXT.TXT is longer than the largest dictionary tried, 4096 bytes;
    // ONE and EMPTY are the smallest inputs.
    std::map<std::string, std::string> files = {
        {"TEXT.TXT", prose(20000)},
        {"NOISE.BIN", noise(5000, 9)},
        {"MIXED.DAT", prose(3000) + noise(700, 4) + prose(3000)},
        {"RUN.BIN", std::string(3000, 'r')},
        {"ONE", "1"},
        {"EMPTY", ""},
    };
    // Packs the same tree with the given options and parses the result. The tree is made on the
    // first call and reused by later ones in the same test, so only the options differ between
    // packs.
    stored_set pack_with(const std::vector<std::string> &options) {
        std::string tree = root + "/tree", out = fresh("out");
        if (!path_exists(tree)) {
            make_directory(tree, 0755);
            make_tree(tree, files);
        }
        std::vector<std::string> args = {"pack", "../out/O", "../tree", "--force"};
        args.insert(args.end(), options.begin(), options.end());
        run_result r = bigfile(args);
        EXPECT_EQ(r.status, 0) << r.err;
        std::string stream;
        // An entry may run over from one big file into the next, so they are joined in order
        // before parsing.
        for (auto &p : read_big_files(out, "O")) stream += p;
        return parse_stream(stream);
    }
};

TEST_F(Oracle, EveryOptionDecodesWithStormLib) {
    SKIP_WITHOUT_REFERENCE_CODERS();
    struct Case {
        std::vector<std::string> options;
        int coding;  // expected first byte; -1: either
        // The dictionary size is 64 shifted left by this byte: 4 gives 1024, 5 gives 2048 and 6
        // gives 4096, the size expected when no --dict is passed.
        int dict_byte;
    } cases[] = {
        {{"--binary"}, 0, 6},
        {{"--ascii"}, 1, 6},
        {{"--auto"}, -1, 6},
        {{}, -1, 6},
        {{"--dict", "1024", "--binary"}, 0, 4},
        {{"--dict", "2048", "--ascii"}, 1, 5},
        {{"--dict", "4096"}, -1, 6},
        {{"--level", "fast", "--ascii", "--dict", "1024"}, 1, 4},
        {{"--level", "default", "--binary", "--dict", "2048"}, 0, 5},
        {{"--level", "best"}, -1, 6},
        {{"--level", "best", "--binary", "--dict", "1024"}, 0, 4},
    };
    for (auto &c : cases) {
        std::string name;
        for (auto &o : c.options) name += o + " ";
        SCOPED_TRACE(name);
        stored_set set = pack_with(c.options);
        ASSERT_EQ(set.entries.size(), files.size());
        for (auto &e : set.entries) {
            SCOPED_TRACE(e.file_name);
            // Guards the indexing of the first two bytes below; even the entry of the empty file
            // is this long, by its padding.
            ASSERT_GE(e.data.size(), 5u);
            if (c.coding >= 0) {
                EXPECT_EQ(e.data[0], (char)c.coding);
            }
            EXPECT_EQ(e.data[1], (char)c.dict_byte);
            // Starts at a value other than the 0 expected, so a decoder that never sets it fails
            // the check.
            unsigned result = 99;
            EXPECT_EQ(storm_explode(e.data, &result), files[e.file_name]);
            EXPECT_EQ(result, 0u);
        }
    }
}

// --auto compresses each file once, in the coding its bytes cost less in
// as literals: each entry is the stream of one coding alone, text in ASCII
// coding and noise in binary.
TEST_F(Oracle, AutoWritesEachEntryInOneCodingChosenByItsBytes) {
    stored_set automatic = pack_with({"--auto"});
    ASSERT_EQ(automatic.entries.size(), files.size());
    for (auto &e : automatic.entries) {
        SCOPED_TRACE(e.file_name);
        const std::string &data = files[e.file_name];
        const int c = e.data[0];
        ASSERT_TRUE(c == 0 || c == 1);
        std::string out;
        string_source src{data, 0};
        // Packs the original bytes again in the coding the entry names, with the 4096 dictionary
        // and default level. Byte equality then shows that the entry holds one whole stream and
        // nothing left from a try in the other coding.
        ASSERT_EQ(dcl_implode(read_string, &src, append_string, &out, dcl_coding(c), 4096, DCL_LEVEL_DEFAULT),
                  DCL_ENC_OK);
        // A stream of 5 bytes or more is kept as it is; a shorter one is filled with zero bytes up
        // to 5.
        out.resize(std::max<size_t>(out.size(), 5), '\0');  // the padding of an empty file
        EXPECT_EQ(e.data, out);
        if (e.file_name == "TEXT.TXT") {
            EXPECT_EQ(c, 1);
        }
        if (e.file_name == "NOISE.BIN") {
            EXPECT_EQ(c, 0);
        }
    }
}

}  // namespace
