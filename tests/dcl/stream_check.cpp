// A strict reader of compressed streams for the encoder tests: decodes and
// reports the first token that breaks a limit a conforming decoder relies on.
#include "stream_check.h"

#include <cstdio>

namespace {

// A code of len bits, with the first bit read from the stream in the lowest place.
struct Code {
    unsigned bits, len;
};

// The fixed codes as field values, kept apart from the encoder's own tables.
constexpr Code LENGTH_CODES[16] = {
    {0x5, 3}, {0x3, 2}, {0x1, 3}, {0x6, 3}, {0xA, 4}, {0x2, 4}, {0xC, 4}, {0x14, 5},
    {0x04, 5}, {0x18, 5}, {0x08, 5}, {0x30, 6}, {0x10, 6}, {0x20, 6}, {0x40, 7}, {0x00, 7},
};
// Codes 0 to 7 stand for one length each. From code 8 on, the extra bits are added to the base:
// code 9 has base 12 and 2 extra bits, so it covers 12 to 15, and code 10 goes on at 16.
constexpr unsigned LENGTH_BASE[16] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 40, 72, 136, 264};
constexpr unsigned LENGTH_EXTRA[16] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};

// Indexed by the high part of distance - 1; the low bits follow the code uncoded.
constexpr Code DISTANCE_CODES[64] = {
    {0x3, 2}, {0xD, 4}, {0x5, 4}, {0x19, 5}, {0x09, 5}, {0x11, 5}, {0x01, 5}, {0x3E, 6},
    {0x1E, 6}, {0x2E, 6}, {0x0E, 6}, {0x36, 6}, {0x16, 6}, {0x26, 6}, {0x06, 6}, {0x3A, 6},
    {0x1A, 6}, {0x2A, 6}, {0x0A, 6}, {0x32, 6}, {0x12, 6}, {0x22, 6}, {0x42, 7}, {0x02, 7},
    {0x7C, 7}, {0x3C, 7}, {0x5C, 7}, {0x1C, 7}, {0x6C, 7}, {0x2C, 7}, {0x4C, 7}, {0x0C, 7},
    {0x74, 7}, {0x34, 7}, {0x54, 7}, {0x14, 7}, {0x64, 7}, {0x24, 7}, {0x44, 7}, {0x04, 7},
    {0x78, 7}, {0x38, 7}, {0x58, 7}, {0x18, 7}, {0x68, 7}, {0x28, 7}, {0x48, 7}, {0x08, 7},
    {0xF0, 8}, {0x70, 8}, {0xB0, 8}, {0x30, 8}, {0xD0, 8}, {0x50, 8}, {0x90, 8}, {0x10, 8},
    {0xE0, 8}, {0x60, 8}, {0xA0, 8}, {0x20, 8}, {0xC0, 8}, {0x40, 8}, {0x80, 8}, {0x00, 8},
};

// Indexed by byte value and used for literals when the coding is not 0.
constexpr Code LITERAL_CODES[256] = {
    {0x490, 11}, {0xFE0, 12}, {0x7E0, 12}, {0xBE0, 12}, {0x3E0, 12}, {0xDE0, 12}, {0x5E0, 12}, {0x9E0, 12},
    {0x1E0, 12}, {0xB8, 8}, {0x62, 7}, {0xEE0, 12}, {0x6E0, 12}, {0x22, 7}, {0xAE0, 12}, {0x2E0, 12},
    {0xCE0, 12}, {0x4E0, 12}, {0x8E0, 12}, {0xE0, 12}, {0xF60, 12}, {0x760, 12}, {0xB60, 12}, {0x360, 12},
    {0xD60, 12}, {0x560, 12}, {0x1240, 13}, {0x960, 12}, {0x160, 12}, {0xE60, 12}, {0x660, 12}, {0xA60, 12},
    {0xF, 4}, {0x250, 10}, {0x38, 8}, {0x260, 12}, {0x50, 10}, {0xC60, 12}, {0x390, 10}, {0xD8, 8},
    {0x42, 7}, {0x2, 7}, {0x58, 8}, {0x1B0, 9}, {0x7C, 7}, {0x29, 6}, {0x3C, 7}, {0x98, 8},
    {0x5C, 7}, {0x9, 6}, {0x1C, 7}, {0x6C, 7}, {0x2C, 7}, {0x4C, 7}, {0x18, 8}, {0xC, 7},
    {0x74, 7}, {0xE8, 8}, {0x68, 8}, {0x460, 12}, {0x90, 11}, {0x34, 7}, {0xB0, 9}, {0x710, 11},
    {0x860, 12}, {0x31, 6}, {0x54, 7}, {0x11, 6}, {0x21, 6}, {0x17, 5}, {0x14, 7}, {0xA8, 8},
    {0x28, 8}, {0x1, 6}, {0x310, 11}, {0x130, 9}, {0x3E, 6}, {0x64, 7}, {0x1E, 6}, {0x2E, 6},
    {0x24, 7}, {0x510, 11}, {0xE, 6}, {0x36, 6}, {0x16, 6}, {0x44, 7}, {0x30, 9}, {0xC8, 8},
    {0x1D0, 9}, {0xD0, 9}, {0x110, 11}, {0x48, 8}, {0x610, 11}, {0x150, 9}, {0x60, 12}, {0x88, 8},
    {0xFA0, 12}, {0x7, 5}, {0x26, 6}, {0x6, 6}, {0x3A, 6}, {0x1B, 5}, {0x1A, 6}, {0x2A, 6},
    {0xA, 6}, {0xB, 5}, {0x210, 11}, {0x4, 7}, {0x13, 5}, {0x32, 6}, {0x3, 5}, {0x1D, 5},
    {0x12, 6}, {0x190, 10}, {0xD, 5}, {0x15, 5}, {0x5, 5}, {0x19, 5}, {0x8, 8}, {0x78, 7},
    {0xF0, 8}, {0x70, 8}, {0x290, 10}, {0x410, 11}, {0x10, 11}, {0x7A0, 12}, {0xBA0, 12}, {0x3A0, 12},
    {0x240, 13}, {0x1C40, 13}, {0xC40, 13}, {0x1440, 13}, {0x440, 13}, {0x1840, 13}, {0x840, 13}, {0x1040, 13},
    {0x40, 13}, {0x1F80, 13}, {0xF80, 13}, {0x1780, 13}, {0x780, 13}, {0x1B80, 13}, {0xB80, 13}, {0x1380, 13},
    {0x380, 13}, {0x1D80, 13}, {0xD80, 13}, {0x1580, 13}, {0x580, 13}, {0x1980, 13}, {0x980, 13}, {0x1180, 13},
    {0x180, 13}, {0x1E80, 13}, {0xE80, 13}, {0x1680, 13}, {0x680, 13}, {0x1A80, 13}, {0xA80, 13}, {0x1280, 13},
    {0x280, 13}, {0x1C80, 13}, {0xC80, 13}, {0x1480, 13}, {0x480, 13}, {0x1880, 13}, {0x880, 13}, {0x1080, 13},
    {0x80, 13}, {0x1F00, 13}, {0xF00, 13}, {0x1700, 13}, {0x700, 13}, {0x1B00, 13}, {0xB00, 13}, {0x1300, 13},
    {0xDA0, 12}, {0x5A0, 12}, {0x9A0, 12}, {0x1A0, 12}, {0xEA0, 12}, {0x6A0, 12}, {0xAA0, 12}, {0x2A0, 12},
    {0xCA0, 12}, {0x4A0, 12}, {0x8A0, 12}, {0xA0, 12}, {0xF20, 12}, {0x720, 12}, {0xB20, 12}, {0x320, 12},
    {0xD20, 12}, {0x520, 12}, {0x920, 12}, {0x120, 12}, {0xE20, 12}, {0x620, 12}, {0xA20, 12}, {0x220, 12},
    {0xC20, 12}, {0x420, 12}, {0x820, 12}, {0x20, 12}, {0xFC0, 12}, {0x7C0, 12}, {0xBC0, 12}, {0x3C0, 12},
    {0xDC0, 12}, {0x5C0, 12}, {0x9C0, 12}, {0x1C0, 12}, {0xEC0, 12}, {0x6C0, 12}, {0xAC0, 12}, {0x2C0, 12},
    {0xCC0, 12}, {0x4C0, 12}, {0x8C0, 12}, {0xC0, 12}, {0xF40, 12}, {0x740, 12}, {0xB40, 12}, {0x340, 12},
    {0x300, 13}, {0xD40, 12}, {0x1D00, 13}, {0xD00, 13}, {0x1500, 13}, {0x540, 12}, {0x500, 13}, {0x1900, 13},
    {0x900, 13}, {0x940, 12}, {0x1100, 13}, {0x100, 13}, {0x1E00, 13}, {0xE00, 13}, {0x140, 12}, {0x1600, 13},
    {0x600, 13}, {0x1A00, 13}, {0xE40, 12}, {0x640, 12}, {0xA40, 12}, {0xA00, 13}, {0x1200, 13}, {0x200, 13},
    {0x1C00, 13}, {0xC00, 13}, {0x1400, 13}, {0x400, 13}, {0x1800, 13}, {0x800, 13}, {0x1000, 13}, {0x0, 13},
};

// Reads bits from the lowest of each byte upwards, starting at bit 16, just after the two header
// bytes. It holds a reference, so the stream must outlive it. Reading past the end sets over,
// which stays set; the returned 0 is then no data, so callers test over before they use a value.
struct BitReader {
    const Bytes &s;
    size_t bit = 16;
    bool over = false;
    unsigned get(unsigned n) {
        unsigned v = 0;
        for (unsigned i = 0; i < n; ++i, ++bit) {
            if (bit / 8 >= s.size()) {
                over = true;
                return 0;
            }
            v |= unsigned((s[bit / 8] >> (bit % 8)) & 1) << i;
        }
        return v;
    }
};

// Symbol of each (length, field value), or -1.
struct CodeIndex {
    // One table per code length, since the same number read with 3 bits and with 5 bits is a
    // different code. Slot 0 stays empty.
    std::vector<int> sym[14];
    template <size_t N>
    explicit CodeIndex(const Code (&codes)[N]) {
        // 13 is the longest length in the code tables; a longer code would need more slots here
        // and a higher bound in read_code.
        for (unsigned n = 1; n <= 13; ++n) sym[n].assign(size_t(1) << n, -1);
        for (size_t s = 0; s < N; ++s) sym[codes[s].len][codes[s].bits] = static_cast<int>(s);
    }
};

// Takes one bit at a time and returns at the first length whose table knows the value, which works
// because no code is the start of another. For lengths, the bits 1, 1 give v = 1 (no 1-bit code),
// then v = 3 at two bits: symbol 1, length 3. Returns -1 when the stream runs out or 13 bits match
// nothing.
int read_code(BitReader &r, const CodeIndex &index) {
    unsigned v = 0;
    for (unsigned n = 1; n <= 13; ++n) {
        v |= r.get(1) << (n - 1);
        if (r.over) return -1;
        if (index.sym[n][v] >= 0) return index.sym[n][v];
    }
    return -1;
}

// The position is the count of bytes decoded before the failing token, so it points into the
// original input.
std::string at(size_t out, const char *what) {
    char b[160];
    std::snprintf(b, sizeof b, "at output byte %zu: %s", out, what);
    return b;
}

} // namespace

// Decodes token by token until the end code or the first error. After an error, out still holds
// what was decoded before it.
StreamReport check_stream(const Bytes &s, int coding, unsigned dict_size) {
    StreamReport rep;
    // The number of low distance bits, which is also the second header byte: 4, 5 or 6 for 1024,
    // 2048 or 4096.
    const unsigned k = dict_size == 1024 ? 4 : dict_size == 2048 ? 5 : 6;
    // The end code takes 1 flag bit, 7 code bits and 8 extra bits, so even an empty input needs 2
    // + 2 bytes.
    if (s.size() < 4) {
        rep.error = "shorter than header and end code";
        return rep;
    }
    if (s[0] != coding || s[1] != k) {
        rep.error = "wrong header";
        return rep;
    }
    // Built on the first call and shared by later ones.
    static const CodeIndex lengths(LENGTH_CODES), distances(DISTANCE_CODES), literals(LITERAL_CODES);
    BitReader r{s};
    for (;;) {
        const unsigned flag = r.get(1);
        if (r.over) break;
        if (flag == 0) {
            int byte = coding == 0 ? int(r.get(8)) : read_code(r, literals);
            // At the end of the stream get(8) gives 0, which looks like a valid byte, so over has
            // to be tested as well.
            if (r.over || byte < 0) break;
            rep.out.push_back(static_cast<uint8_t>(byte));
            ++rep.literals;
            continue;
        }
        const int c = read_code(r, lengths);
        if (c < 0) break;
        const unsigned extra = r.get(LENGTH_EXTRA[c]);
        if (r.over) break;
        const unsigned len = LENGTH_BASE[c] + extra;
        // The last length code with all extra bits set: 264 + 255 = 519. The longest real match is
        // therefore 518.
        if (len == 519) {
            // End code: the rest of its byte is zero padding, and the stream
            // stops there.
            const size_t last = (r.bit - 1) / 8;
            // The bit position is one past the last bit read, hence the - 1 above: an end at bit
            // 32 lies in byte 3, with no padding to test.
            if (last + 1 != s.size()) rep.error = "bytes after the end code";
            else if (r.bit % 8 != 0 && (s[last] >> (r.bit % 8)) != 0) rep.error = "padding bits not zero";
            // Set even when the tail is wrong, so ended alone does not mean a valid stream; error
            // must be empty too.
            rep.ended = true;
            return rep;
        }
        // Length 2 has 2 low bits whatever the dictionary, so it reaches 63 × 4 + 3 + 1 = 256 at
        // most. With k = 6 the reach is 63 × 64 + 63 + 1 = 4096.
        const unsigned low = len == 2 ? 2 : k;
        const int h = read_code(r, distances);
        if (h < 0) break;
        const unsigned dist = (unsigned(h) << low) + r.get(low) + 1;
        if (r.over) break;
        if (len == 2 && dist > 256) {
            rep.error = at(rep.out.size(), "length-2 match beyond 256");
            return rep;
        }
        if (dist > dict_size) {
            rep.error = at(rep.out.size(), "distance beyond the dictionary");
            return rep;
        }
        // Must come before the copy, where size - dist would wrap below zero.
        if (dist > rep.out.size()) {
            rep.error = at(rep.out.size(), "distance before the start of the data");
            return rep;
        }
        // The size grows with each byte, so a match may read bytes it has just written: distance 1
        // and length 5 repeat the last byte five times. A block copy would break this.
        for (unsigned j = 0; j < len; ++j) rep.out.push_back(rep.out[rep.out.size() - dist]);
        // Counted only after the checks above, so the maxima describe accepted matches; the end
        // code is not among them.
        ++rep.matches;
        if (dist > rep.max_dist) rep.max_dist = dist;
        if (len == 2 && dist > rep.max_len2_dist) rep.max_len2_dist = dist;
        if (len > rep.max_len) rep.max_len = len;
    }
    // Reached by each break in the loop: the bits ran out or a code had no symbol.
    rep.error = at(rep.out.size(), "stream ends before the end code");
    return rep;
}

// The leading 1 is the flag bit. A space costs 1 + 4 = 5 bits in ASCII coding and 9 in binary.
unsigned literal_bits(int coding, uint8_t byte) {
    return 1 + (coding == 0 ? 8 : LITERAL_CODES[byte].len);
}

unsigned match_bits(unsigned len, unsigned dist, unsigned dict_size) {
    // Searches down for the last base not above len. Needs len of at least 2, or c would wrap
    // below 0. For length 10, distance 100 and dictionary 4096, c is 8 and the distance symbol is
    // 99 >> 6 = 1: 1 + 5 + 1 + 4 + 6 = 17 bits.
    unsigned c = 15;
    while (LENGTH_BASE[c] > len) --c;
    const unsigned k = dict_size == 1024 ? 4 : dict_size == 2048 ? 5 : 6;
    const unsigned low = len == 2 ? 2 : k;
    return 1 + LENGTH_CODES[c].len + LENGTH_EXTRA[c] + DISTANCE_CODES[(dist - 1) >> low].len + low;
}
