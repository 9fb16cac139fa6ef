/*
 * Converts names between code page 437 and UTF-8 through one table, the code points of bytes 0x80
 * to 0xFF. Towards UTF-8 a byte indexes the table; on the way back next_code_point decodes a
 * character and the table is searched for it. Bytes below 0x80 stand for themselves both ways.
 */
#include "set/cp437.h"

#include <cstdint>

#include "host/cp437_table.h"

// Three bytes are enough, as code page 437 has no character above 0xFFFF; 0xE9 becomes 0xC3 0xA9.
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
    for (unsigned char b : stored) append_utf8(&out, b < 0x80 ? b : host_cp437_high_half[b - 0x80]);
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
    // The least code point for each count of extra bytes. A smaller one is an overlong form, such
    // as 0xC0 0x80 for 0, and is refused.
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
            if (host_cp437_high_half[k] == c) byte = 0x80 + k;
        if (byte < 0) {
            // After malformed bytes i stands one past start, so *bad gets a single byte. *stored
            // keeps what was converted before it.
            if (bad) *bad = utf8.substr(start, i - start);
            return false;
        }
        *stored += (char)byte;
    }
    return true;
}
