// bigfile explode and implode through the real binary: one raw stream from
// a file or standard input to standard output, both ways, in every coding,
// dictionary and level; a second decoder for what implode writes; bad
// streams ending with status 1 and their reason, saying how much was
// written before; empty input; usage errors.
#include "bigfile_fixture.h"

namespace {

class RawStream : public BigfileTest {
protected:
    // The tool with standard input read from `in` (a file below root) when
    // given; standard output kept byte for byte.
    run_result run(const std::vector<std::string> &args, const std::string &in = "") {
        launch_options o;
        o.out_is_data = true;
        if (!in.empty()) o.in_from = root + "/" + in;
        return run_binary(bigfile_binary(), work, args, {{"TMP", tmp}}, o);
    }
    // A file below root with these bytes; its path as the tool, which runs
    // in work, names it.
    std::string file(const std::string &name, const std::string &bytes) {
        write_file(root + "/" + name, bytes);
        return "../" + name;
    }
};

std::string second_decoder(const std::string &stream, unsigned *result) {
    return reference_coders ? storm_explode(stream, result) : ours_explode(stream, result);
}

// Data from a file and from standard input, each setting: implode's stream
// is the same both ways, another decoder reads it, and explode gives the
// data back from the stream as a file and on standard input.
TEST_F(RawStream, ImplodeAndExplodeRoundTripFromAFileAndStandardInput) {
    const std::string data = prose(20000) + noise(5000, 4) + std::string(3000, 'z');
    const std::string data_file = file("data", data);
    const std::vector<std::vector<std::string>> settings = {
        {},
        {"--ascii"},
        {"--binary", "--dict", "1024"},
        {"--ascii", "--dict", "2048", "--level", "fast"},
        {"--level", "best"},
        {"--dict=1024", "--level=best", "--ascii"},
    };
    for (const auto &setting : settings) {
        std::string shown;
        for (const auto &a : setting) shown += " " + a;
        SCOPED_TRACE("implode" + shown);
        std::vector<std::string> from_file = {"implode", data_file};
        from_file.insert(from_file.end(), setting.begin(), setting.end());
        const run_result by_file = run(from_file);
        ASSERT_EQ(by_file.status, 0) << by_file.err;
        EXPECT_EQ(by_file.err, "");
        std::vector<std::string> from_input = {"implode"};
        from_input.insert(from_input.end(), setting.begin(), setting.end());
        const run_result by_input = run(from_input, "data");
        ASSERT_EQ(by_input.status, 0) << by_input.err;
        EXPECT_EQ(by_input.out, by_file.out);
        from_input.push_back("-");
        EXPECT_EQ(run(from_input, "data").out, by_file.out);

        const std::string &stream = by_file.out;
        ASSERT_GE(stream.size(), 2u);
        EXPECT_EQ(stream[0], shown.find("--ascii") != std::string::npos ? 1 : 0);
        EXPECT_EQ(stream[1], shown.find("1024") != std::string::npos ? 4 : shown.find("2048") != std::string::npos ? 5 : 6);
        EXPECT_LT(stream.size(), data.size() * 3 / 4);
        unsigned result;
        EXPECT_EQ(second_decoder(stream, &result), data);
        EXPECT_EQ(result, 0u);

        const std::string stream_file = file("stream", stream);
        const run_result back = run({"explode", stream_file});
        EXPECT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(back.err, "");
        EXPECT_TRUE(back.out == data);
        EXPECT_TRUE(run({"explode"}, "stream").out == data);
    }
}

// Streams another coder wrote: literals alone, and the shortest stream, of
// no data, whose four bytes the first decoders refuse.
TEST_F(RawStream, ExplodeReadsStreamsItDidNotWrite) {
    const std::string data = prose(700);
    run_result r = run({"explode", file("literals", literal_stream(data))});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out == data);
    for (const std::string &empty : {std::string("\x01\x06\x01\xff", 4), std::string("\x00\x04\x01\xff\x00", 5)}) {
        file("empty", empty);
        r = run({"explode"}, "empty");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// No data is a stream of five bytes, the end code and a byte of padding.
TEST_F(RawStream, EmptyInputImplodesToFiveBytesAndExplodesToNothing) {
    file("nothing", "");
    run_result r = run({"implode", "--ascii", "--dict", "2048"}, "nothing");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("\x01\x05\x01\xff\x00", 5));
    r = run({"explode"}, "nothing");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "bigfile: standard input: compressed data too short (4 bytes or fewer)\n");
}

// A stream that is not whole ends with status 1 and its reason; what was
// written before the fault went out, and the message says how much and
// that it is not the whole data.
TEST_F(RawStream, BadStreamsEndWithStatusOneAndTheirReason) {
    const std::string data = prose(100000);
    const run_result whole = run({"implode", file("data", data)});
    ASSERT_EQ(whole.status, 0);
    const std::string stream = whole.out;
    struct {
        const char *name;
        std::string bytes;
        std::string reason;
        std::string from;  // what went out before the fault is its start; "": nothing went out
    } cases[] = {
        {"three bytes", std::string("\x00\x06\x01", 3), "compressed data too short (4 bytes or fewer)", ""},
        {"dictionary byte 7", std::string("\x00\x07\x01\xff\x00", 5), "bad dictionary byte in the compressed data", ""},
        {"coding byte 2", std::string("\x02\x06\x01\xff\x00", 5), "bad literal coding byte in the compressed data", ""},
        {"cut before its end code", stream.substr(0, stream.size() - 2), "compressed data truncated or corrupt", data},
        {"cut early", stream.substr(0, stream.size() / 2), "compressed data truncated or corrupt", data},
        // One literal, then its end code cut: a single byte went out.
        {"one byte, then cut", literal_stream("A").substr(0, 5), "compressed data truncated or corrupt", "A"},
        {"text, not a stream", prose(300), "bad dictionary byte in the compressed data", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = file("bad", c.bytes);
        for (const bool by_input : {false, true}) {
            const run_result r = by_input ? run({"explode"}, "bad") : run({"explode", path});
            EXPECT_EQ(r.status, 1);
            std::string want = "bigfile: " + std::string(by_input ? "standard input" : path) + ": " + c.reason;
            if (!c.from.empty()) {
                ASSERT_FALSE(r.out.empty());
                EXPECT_EQ(c.from.compare(0, r.out.size(), r.out), 0) << "what went out is the data's start";
                want += "; the " + std::to_string(r.out.size()) +
                        (r.out.size() == 1 ? " byte already written to standard output is"
                                           : " bytes already written to standard output are") +
                        " not the whole data";
            } else {
                EXPECT_EQ(r.out, "");
            }
            EXPECT_EQ(r.err, want + "\n");
        }
    }
}

TEST_F(RawStream, WhatCannotBeReadOrMeantIsRefused) {
    struct {
        std::vector<std::string> args;
        int status;
        std::string err_start;
    } cases[] = {
        {{"explode", "../missing"}, 1, "bigfile: cannot open ../missing: No such file or directory"},
        {{"implode", "../missing"}, 1, "bigfile: cannot open ../missing: No such file or directory"},
        {{"implode", "."}, 1, "bigfile: cannot open .: "},
        {{"explode", "a", "b"}, 2, "bigfile: explode takes one FILE at most"},
        {{"explode", ""}, 2, "bigfile: FILE may not be an empty name (\"-\" is standard input)"},
        {{"implode", ""}, 2, "bigfile: FILE may not be an empty name (\"-\" is standard input)"},
        {{"implode", "--dict", "512"}, 2, "bigfile: --dict takes 1024, 2048 or 4096"},
        {{"implode", "--level", "max"}, 2, "bigfile: --level takes fast, default or best"},
        {{"implode", "--ascii", "--binary"}, 2, "bigfile: give one of --binary and --ascii"},
        {{"explode", "--ascii"}, 2, "bigfile: unknown option '--ascii'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const run_result r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err.rfind(c.err_start, 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// Output appended to the input itself would never end.
TEST_F(RawStream, StandardOutputOnTheInputIsRefused) {
    const std::string path = file("data", prose(5000));
    launch_options o;
    o.out_append_to = root + "/data";
    const run_result r = run_binary(bigfile_binary(), work, {"implode", path}, {{"TMP", tmp}}, o);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "bigfile: standard output is " + path + " itself\n");
    EXPECT_EQ(read_file(root + "/data"), prose(5000));
}

}  // namespace
