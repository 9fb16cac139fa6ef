// Small streams written by hand or with the bit writer, each aimed at one
// rule of the format or of the result codes.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "dcl/explode.h"
#include "stream_support.h"

namespace {

struct HexCase {
    const char *name;
    const char *hex;
    int result;
    const char *out;
};

const HexCase hex_cases[] = {
    {"binary_1024_example", "00 04 82 24 25 8F 80 7F", DCL_OK, "AIAIAIAIAIAIA"},
    {"ascii_4096_example", "01 06 62 41 F2 20 E0 1F", DCL_OK, "AIAIAIAIAIAIA"},
    {"example_trailing_bytes", "00 04 82 24 25 8F 80 7F 12 34 56", DCL_OK, "AIAIAIAIAIAIA"},
    {"example_padding_ones", "00 04 82 24 25 8F 80 FF", DCL_OK, "AIAIAIAIAIAIA"},
    {"empty_with_trailing_byte", "00 06 01 FF 00", DCL_OK, ""},
    {"ascii_empty_with_trailing_byte", "01 04 01 FF 00", DCL_OK, ""},
    // A binary literal is a plain field: bits 10000000 are the byte 0x01.
    {"binary_literal_field", "00 04 02 02 FE 01", DCL_OK, "\x01"},
    {"four_bytes", "00 06 01 FF", DCL_SHORT_INPUT, ""},
    {"three_bytes", "01 04 01", DCL_SHORT_INPUT, ""},
    {"nothing", "", DCL_SHORT_INPUT, ""},
    {"short_beats_bad_header", "07 09 00 00", DCL_SHORT_INPUT, ""},
    {"dict_3", "00 03 01 FF 00", DCL_BAD_DICT, ""},
    {"dict_7", "01 07 01 FF 00", DCL_BAD_DICT, ""},
    {"dict_0", "00 00 01 FF 00", DCL_BAD_DICT, ""},
    {"dict_ff", "00 FF 01 FF 00", DCL_BAD_DICT, ""},
    {"dict_checked_before_mode", "02 07 01 FF 00", DCL_BAD_DICT, ""},
    {"mode_2", "02 06 01 FF 00", DCL_BAD_MODE, ""},
    {"mode_ff", "FF 04 01 FF 00", DCL_BAD_MODE, ""},
    {"no_end_code", "00 04 82 24 25 8F", DCL_BAD_DATA, "AIAIAIAIAIAIA"},
    {"end_code_cut", "00 04 82 24 25 8F 80", DCL_BAD_DATA, "AIAIAIAIAIAIA"},
    // A length-3 match 64 bytes back as the first token.
    {"distance_before_start", "00 06 FF FF FF", DCL_BAD_DATA, ""},
};

TEST(Handmade, HexStreams) {
    for (const HexCase &c : hex_cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = explode_bytes(from_hex(c.hex));
        EXPECT_EQ(d.result, c.result);
        EXPECT_EQ(std::string(d.out.begin(), d.out.end()), std::string(c.out));
    }
}

Bytes random_literals(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto &x : b) x = uint8_t(rng());
    return b;
}

// A stream built from tokens; its expected output follows the copy rule.
struct Built {
    const char *name;
    StreamWriter w;
};

std::vector<Built> built_cases() {
    std::vector<Built> cases;
    auto add = [&](const char *name, unsigned mode, unsigned dict, auto build) {
        Built b{name, StreamWriter(mode, dict)};
        build(b.w);
        b.w.end();
        cases.push_back(std::move(b));
    };
    for (unsigned mode : {0u, 1u}) {
        add("overlap_period_3", mode, 4, [](StreamWriter &w) {
            for (char c : std::string("ABC")) w.literal(uint8_t(c));
            w.match(7, 3);  // ABCABCA
        });
        add("distance_1_length_518", mode, 5, [](StreamWriter &w) {
            w.literal('z');
            w.match(518, 1);
        });
        add("length_517_and_264", mode, 6, [](StreamWriter &w) {
            for (char c : std::string("0123456789")) w.literal(uint8_t(c));
            w.match(517, 10);
            w.match(264, 7);
        });
        add("every_short_period", mode, 6, [](StreamWriter &w) {
            for (char c : std::string("abcdefghijklmnop")) w.literal(uint8_t(c));
            for (unsigned d = 1; d <= 16; d++) {
                for (unsigned len : {2u, 3u, 9u, 17u, 40u}) w.match(len, d);
            }
        });
        // Past the first block, where distances are no longer checked:
        // each short period after 0 to 3 literals, so that the bytes stored
        // ahead for literals that were not there meet every overlapping copy.
        add("every_short_period_in_stride", mode, 5, [](StreamWriter &w) {
            for (uint8_t b : random_literals(5000, 8)) w.literal(b);
            unsigned n = 0;
            for (unsigned d = 1; d <= 20; d++) {
                for (unsigned len : {2u, 3u, 4u, 8u, 9u, 15u, 16u, 17u, 24u, 33u, 100u}) {
                    for (unsigned i = 0; i < n % 4; i++) w.literal(uint8_t(0x41 + n % 26));
                    w.match(len, d);
                    n++;
                }
            }
        });
        // Length 2 reads two low bits under every dictionary size and
        // reaches back 256 bytes at most.
        for (unsigned dict : {4u, 5u, 6u}) {
            add("length_2_distance_256", mode, dict, [](StreamWriter &w) {
                for (uint8_t b : random_literals(300, 1)) w.literal(b);
                w.match(2, 256);
                w.match(2, 1);
                w.match(3, 1);
            });
            // Largest distance: high part 63 and all low bits set.
            add("largest_distance", mode, dict, [dict](StreamWriter &w) {
                for (uint8_t b : random_literals(4200, 2)) w.literal(b);
                w.match(3, 64u << dict);
                w.match(518, 64u << dict);
            });
        }
        add("all_length_codes", mode, 6, [](StreamWriter &w) {
            for (uint8_t b : random_literals(600, 3)) w.literal(b);
            for (unsigned len : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 23, 24, 39, 40, 71,
                                 72, 135, 136, 263, 264, 518})
                w.match(len, len == 2 ? 200 : 600 - len % 100);
        });
        add("all_distance_codes", mode, 4, [](StreamWriter &w) {
            for (uint8_t b : random_literals(1100, 4)) w.literal(b);
            for (unsigned h = 0; h < 64; h++) {
                w.match(5, h * 16 + 1);
                w.match(4, h * 16 + 16);
            }
        });
        add("ascii_codes_of_every_byte", mode, 5, [](StreamWriter &w) {
            for (unsigned b = 0; b < 256; b++) w.literal(uint8_t(b));
            for (unsigned b = 256; b-- > 0;) w.literal(uint8_t(b));
        });
        add("distance_before_start", mode, 4, [](StreamWriter &w) {
            w.literal('q');
            w.literal('r');
            w.match(3, 3);
        });
        add("distance_before_start_at_first_token", mode, 6, [](StreamWriter &w) {
            w.match(2, 1);
        });
        // The same with enough input after it that the decoder is in full
        // stride, and the nearest legal case: back to the first byte.
        add("distance_before_start_mid_stream", mode, 5, [](StreamWriter &w) {
            for (uint8_t b : random_literals(100, 6)) w.literal(b);
            w.match(3, 101);
            for (uint8_t b : random_literals(100, 7)) w.literal(b);
        });
        add("distance_to_the_first_byte_mid_stream", mode, 5, [](StreamWriter &w) {
            for (uint8_t b : random_literals(100, 6)) w.literal(b);
            w.match(3, 100);
            for (uint8_t b : random_literals(100, 7)) w.literal(b);
        });
        add("reach_back_after_many_blocks", mode, 6, [](StreamWriter &w) {
            for (uint8_t b : random_literals(5000, 5)) w.literal(b);
            for (int i = 0; i < 80; i++) w.match(518, 4096);
            w.literal('x');
            w.match(4, 2);
        });
    }
    return cases;
}

TEST(Handmade, BuiltStreams) {
    for (Built &c : built_cases()) {
        SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.w.mode) + " dict " +
                     std::to_string(c.w.dict_byte));
        const bool bad = c.w.stops_at.has_value();
        const Bytes stream = c.w.finish();
        const Decoded d = explode_bytes(stream);
        EXPECT_EQ(d.result, bad ? DCL_BAD_DATA : DCL_OK);
        const size_t kept = c.w.stops_at.value_or(c.w.expected.size());
        const Bytes want(c.w.expected.begin(), c.w.expected.begin() + long(kept));
        EXPECT_TRUE(d.out == want) << d.out.size() << " vs " << want.size();
        if (reference_coders && !bad && c.w.expected.size() > 0) {
            // The reference decoder reads them the same way.
            EXPECT_TRUE(ref_explode(stream).out == c.w.expected);
        }
    }
}

// The end code's last bit at every position of its byte, padded with zeros
// and with ones, with and without bytes after it.
TEST(Handmade, EndCodeAtEveryBitPosition) {
    for (unsigned mode : {0u, 1u}) {
        for (unsigned n = 0; n < 16; n++) {
            for (unsigned pad : {0u, 1u}) {
                StreamWriter w(mode, 4);
                for (unsigned i = 0; i < n; i++) w.literal(uint8_t('a' + i));
                w.end();
                Bytes stream = w.finish(pad);
                SCOPED_TRACE("mode " + std::to_string(mode) + " literals " + std::to_string(n) +
                             " end bit " + std::to_string(w.total_bits % 8) + " pad " +
                             std::to_string(pad));
                if (stream.size() <= 4) stream.push_back(0);
                Decoded d = explode_bytes(stream);
                EXPECT_EQ(d.result, DCL_OK);
                EXPECT_TRUE(d.out == w.expected);
                stream.insert(stream.end(), {0xFF, 0x00, 0xA5});
                d = explode_bytes(stream);
                EXPECT_EQ(d.result, DCL_OK);
                EXPECT_TRUE(d.out == w.expected);
            }
        }
    }
}

// Only extra value 255 on the base-264 code ends the data; 254 is length 518.
TEST(Handmade, ExtraValue254IsAMatch) {
    StreamWriter w(0, 4);
    w.literal('k');
    w.match(518, 1);
    w.end();
    const Decoded d = explode_bytes(w.finish());
    EXPECT_EQ(d.result, DCL_OK);
    EXPECT_EQ(d.out, Bytes(519, 'k'));
}

// Each result has words of its own for the messages built from them.
TEST(Handmade, EachResultHasItsOwnWords) {
    std::set<std::string> seen;
    for (dcl_result r : {DCL_OK, DCL_BAD_DICT, DCL_BAD_MODE, DCL_SHORT_INPUT, DCL_BAD_DATA}) {
        const std::string words = dcl_result_words(r);
        EXPECT_FALSE(words.empty()) << r;
        EXPECT_TRUE(seen.insert(words).second) << words;
    }
}

}  // namespace
