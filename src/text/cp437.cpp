/*
 * Converts names between code page 437 and UTF-8 one character at a time, finding bytes from 0x80
 * up in a table indexed by the byte less 0x80.
 */
#include "text/cp437.h"

#include "text/utf8.h"

int cp437_byte(uint32_t code_point) {
    if (code_point < 0x80) return (int)code_point;
    for (int k = 0; k < 128; ++k)
        if (cp437_high_half[k] == code_point) return 0x80 + k;
    return -1;
}

std::string cp437_to_utf8(const std::string &stored) {
    std::string out;
    out.reserve(stored.size() * 2);
    for (unsigned char b : stored) utf8_append(&out, b < 0x80 ? b : cp437_high_half[b - 0x80]);
    return out;
}

bool utf8_to_cp437(const std::string &utf8, std::string *stored, std::string *bad) {
    stored->clear();
    for (size_t i = 0; i < utf8.size();) {
        uint32_t c = 0;
        size_t n = utf8_decode(utf8.data() + i, utf8.size() - i, &c);
        int byte = n ? cp437_byte(c) : -1;
        if (byte < 0) {
            // Malformed input decodes with length 0, so a single byte is reported; *stored keeps
            // what was converted before it.
            if (bad) *bad = utf8.substr(i, n ? n : 1);
            return false;
        }
        *stored += (char)byte;
        i += n;
    }
    return true;
}
