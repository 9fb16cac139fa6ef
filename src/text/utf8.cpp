/*
 * Decodes and encodes one UTF-8 character at a time; the decoder checks every byte before it
 * combines their bits, so *code_point is written only on success.
 */
#include "text/utf8.h"

static bool in(unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; }

size_t utf8_decode(const char *text, size_t available, uint32_t *code_point) {
    const unsigned char *p = (const unsigned char *)text;
    if (available == 0) return 0;
    if (p[0] < 0x80) {
        *code_point = p[0];
        return 1;
    }
    // The second byte's range shuts out the overlong forms, the surrogate
    // halves and what lies past U+10FFFF.
    size_t n;
    unsigned char low = 0x80, high = 0xBF;
    if (in(p[0], 0xC2, 0xDF)) n = 2;
    else if (in(p[0], 0xE0, 0xEF)) {
        n = 3;
        // E0 followed by less than A0 would spell a value below U+0800, which two bytes already
        // hold.
        if (p[0] == 0xE0) low = 0xA0;
        if (p[0] == 0xED) high = 0x9F;
    } else if (in(p[0], 0xF0, 0xF4)) {
        n = 4;
        if (p[0] == 0xF0) low = 0x90;
        if (p[0] == 0xF4) high = 0x8F;
    } else return 0;
    // The length is tested first, so no byte past the available ones is read.
    if (available < n || !in(p[1], low, high)) return 0;
    for (size_t i = 2; i < n; ++i)
        if (!in(p[i], 0x80, 0xBF)) return 0;
    // The mask strips the length marker from the lead byte: E2 82 AC has n = 3 and mask 0x0F,
    // giving 2, then 0x82, then 0x20AC.
    uint32_t v = p[0] & (0xFF >> (n + 1));
    for (size_t i = 1; i < n; ++i) v = v << 6 | (p[i] & 0x3F);
    *code_point = v;
    return n;
}

void utf8_append(std::string *out, uint32_t c) {
    if (c < 0x80) {
        *out += (char)c;
    } else if (c < 0x800) {
        *out += (char)(0xC0 | (c >> 6));
        *out += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out += (char)(0xE0 | (c >> 12));
        *out += (char)(0x80 | ((c >> 6) & 0x3F));
        *out += (char)(0x80 | (c & 0x3F));
    } else {
        *out += (char)(0xF0 | (c >> 18));
        *out += (char)(0x80 | ((c >> 12) & 0x3F));
        *out += (char)(0x80 | ((c >> 6) & 0x3F));
        *out += (char)(0x80 | (c & 0x3F));
    }
}
