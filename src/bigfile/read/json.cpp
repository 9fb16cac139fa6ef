#include "bigfile/read/json.h"

#include <cstdio>

#include "text/cp437.h"

// Escapes what JSON needs escaped and DEL, and with `bytes` every byte from
// 0x80 up as well; the rest is copied. (Names in code page 437 become no C1
// control, so the text holds nothing a terminal would act on.)
static std::string quoted(const std::string &text, bool bytes) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c < 0x20 || c == 0x7F || (bytes && c >= 0x80)) {
            char esc[8];
            snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += (char)c;
        }
    }
    return out + "\"";
}

std::string json_string(const std::string &bytes) { return quoted(bytes, true); }

std::string json_name(const std::string &stored, bool raw_names) {
    return raw_names ? json_string(stored) : quoted(cp437_to_utf8(stored), false);
}
