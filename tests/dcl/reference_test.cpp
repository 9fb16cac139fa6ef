// Streams written by the reference encoder, in both codings and all three
// dictionary sizes, decode byte for byte; the reference decoders agree.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "dcl/explode.h"
#include "stream_support.h"

namespace {

// The four lines come round again and again, which gives long matches, while the number after each
// breaks them up: 0, 919, 838, 757 and so on. As 7919 shares no factor with 1000, the 300 numbers
// are all different.
Bytes own_text() {
    std::string s;
    const char *lines[] = {
        "The archive keeps each entry compressed on its own; the reader walks the\r\n",
        "directory, finds the entry, and hands its bytes to the decoder.\r\n",
        "\tint main(int argc, char **argv) { return run(argc, argv); }\n",
        "Numbers: 0123456789, 3.14159, -42, 1e10; symbols: !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\n",
    };
    for (int i = 0; i < 300; i++) {
        s += lines[i % 4];
        s += std::to_string(i * 7919 % 1000);
        s += ' ';
    }
    return Bytes(s.begin(), s.end());
}

// The fixed seed gives the same data on every run; bytes this irregular leave few matches, so
// literals dominate the stream.
Bytes random_bytes(size_t n) {
    std::mt19937 rng(2024);
    Bytes b(n);
    for (auto &x : b) x = uint8_t(rng());
    return b;
}

// Counts up, down and up again, 768 bytes in all. The first round has each byte value once, so
// nothing in it can be matched; the third repeats it 512 bytes back, within even the smallest
// dictionary.
Bytes all_byte_values() {
    Bytes b;
    for (int round = 0; round < 3; round++) {
        for (int i = 0; i < 256; i++) b.push_back(uint8_t(round == 1 ? 255 - i : i));
    }
    return b;
}

struct Sample {
    const char *name;
    Bytes data;
};

// Built on the first call and then shared by the tests, so the executable is read once.
const std::vector<Sample> &samples() {
    static const std::vector<Sample> s = {
        {"text", own_text()},
        {"executable", read_file("/bin/ls")},
        {"random", random_bytes(70000)},
        {"all_bytes", all_byte_values()},
        {"long_run", Bytes(100000, 'a')},
        {"one_byte", Bytes{0x7F}},
    };
    return s;
}

// Picks the sample by position, so the executable must stay second in the table. This keeps the
// decoding test below from passing with little or no executable data.
TEST(Reference, ExecutableIsThere) { ASSERT_GT(samples()[1].data.size(), 20000u); }

TEST(Reference, EveryCodingAndDictionaryDecodesByteForByte) {
    SKIP_WITHOUT_REFERENCE_CODERS();
    for (const Sample &sample : samples()) {
        for (unsigned type : {0u, 1u}) {
            for (unsigned dict : {1024u, 2048u, 4096u}) {
                SCOPED_TRACE(std::string(sample.name) + " type " + std::to_string(type) +
                             " dict " + std::to_string(dict));
                const Bytes stream = ref_implode(sample.data, type, dict);
                const Decoded ours = explode_bytes(stream);
                EXPECT_EQ(ours.result, DCL_OK);
                // Comparing inside EXPECT_TRUE keeps a mismatch from printing whole buffers.
                EXPECT_TRUE(ours.out == sample.data);

                const Decoded ref = ref_explode(stream);
                EXPECT_EQ(ref.result, 0);
                EXPECT_TRUE(ref.out == sample.data);
                // Dynamite handles binary coding only, so ASCII streams, type 1, skip it.
                if (type == 0) {
                    const Decoded dyn = dynamite_explode_bytes(stream);
                    EXPECT_TRUE(dyn.out == sample.data);
                }
            }
        }
    }
}

// The reference encoder writes 4 bytes for empty input; a first delivery that
// short is refused, one trailing byte makes it decode to nothing.
TEST(Reference, EmptyInputStream) {
    SKIP_WITHOUT_REFERENCE_CODERS();
    const Bytes stream = ref_implode({}, 1, 4096);
    // Mode byte 01 for ASCII, dictionary byte 06 for 4096 (64 << 6), then the end code with no
    // literal before it.
    ASSERT_EQ(stream, from_hex("01 06 01 FF"));
    EXPECT_EQ(explode_bytes(stream).result, DCL_SHORT_INPUT);
    Bytes padded = stream;
    // The fifth byte lies after the end code, so it adds nothing to the output and only gets the
    // stream past the length check.
    padded.push_back(0);
    const Decoded d = explode_bytes(padded);
    EXPECT_EQ(d.result, DCL_OK);
    EXPECT_TRUE(d.out.empty());
}

// The fuzzer's seeds are whole streams, so that it starts inside the decoder.
TEST(Reference, FuzzSeedsDecode) {
    size_t seeds = 0;
    // If the directory is missing, the iterator throws and the test fails.
    for (const auto &entry : std::filesystem::directory_iterator(DECODER_SEEDS)) {
        SCOPED_TRACE(entry.path().string());
        const Bytes stream = read_file(entry.path().string().c_str());
        EXPECT_EQ(explode_bytes(stream).result, DCL_OK);
        if (reference_coders) {
            EXPECT_EQ(explode_bytes(stream).out, ref_explode(stream).out);
        }
        seeds++;
    }
    // Without this count, an empty directory would pass with nothing decoded.
    EXPECT_GT(seeds, 0u);
}

}  // namespace
