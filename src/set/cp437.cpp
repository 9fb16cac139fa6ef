#include "set/cp437.h"

#include <cstdint>

// The Unicode code point of each byte from 0x80 up.
static const uint16_t high_half[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

static void append_utf8(std::string *out, uint32_t c) {
    if (c < 0x80) {
        *out += (char)c;
    } else if (c < 0x800) {
        *out += (char)(0xC0 | (c >> 6));
        *out += (char)(0x80 | (c & 0x3F));
    } else {
        *out += (char)(0xE0 | (c >> 12));
        *out += (char)(0x80 | ((c >> 6) & 0x3F));
        *out += (char)(0x80 | (c & 0x3F));
    }
}

std::string cp437_to_utf8(const std::string &stored) {
    std::string out;
    out.reserve(stored.size() * 2);
    for (unsigned char b : stored) append_utf8(&out, b < 0x80 ? b : high_half[b - 0x80]);
    return out;
}

// Reads one UTF-8 character at s[*i]: its code point, or -1 when the bytes
// there are not a well-formed character (*i still moves past one byte).
static long next_code_point(const std::string &s, size_t *i) {
    unsigned char b = (unsigned char)s[*i];
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    size_t start = (*i)++;
    if (extra < 0) return -1;
    if (extra == 0) return b;
    if (start + extra >= s.size()) return -1;
    uint32_t c = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char n = (unsigned char)s[start + k];
        if ((n & 0xC0) != 0x80) return -1;
        c = (c << 6) | (n & 0x3F);
    }
    static const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (c < least[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
    *i = start + extra + 1;
    return (long)c;
}

bool utf8_to_cp437(const std::string &utf8, std::string *stored, std::string *bad) {
    stored->clear();
    for (size_t i = 0; i < utf8.size();) {
        size_t start = i;
        long c = next_code_point(utf8, &i);
        int byte = c >= 0 && c < 0x80 ? (int)c : -1;
        for (int k = 0; byte < 0 && c >= 0x80 && k < 128; ++k)
            if (high_half[k] == c) byte = 0x80 + k;
        if (byte < 0) {
            if (bad) *bad = utf8.substr(start, i - start);
            return false;
        }
        *stored += (char)byte;
    }
    return true;
}
