#include "bigfile/pack/stored_name.h"

#include <cstdio>
#include <cstring>

#include "text/cp437.h"
#include "text/utf8.h"
#include "host/reserved_names.h"
#include "bigfile/report.h"

bool stored_name(const std::string &host, bool raw, std::string *stored, std::string *why) {
    if (raw) {
        *stored = host;
        return true;
    }
    std::string bad;
    if (utf8_to_cp437(host, stored, &bad)) return true;
    // A stray byte is not shown as it is: it would be half a character on
    // a UTF-8 terminal.
    if (bad.size() == 1 && (unsigned char)bad[0] >= 0x80) {
        char hex[8];
        snprintf(hex, sizeof hex, "\\x%02X", (unsigned char)bad[0]);
        *why = std::string("name not in UTF-8 (byte ") + hex + ")";
    } else {
        *why = "name not in code page 437 (\"" + printable(bad) + "\")";
    }
    return false;
}

// A DOS directory entry: a base of 1 to 8 bytes and an optional extension
// of 1 to 3, without the bytes DOS gives other meanings.
std::string dos_name_fault(const std::string &stored) {
    // A device's name is 8.3 and DOS's own, but neither DOS nor Windows
    // extracts a file under it: said first. A ':' is told below.
    if (host_device_name(cp437_to_utf8(stored))) return host_name_fault_words(HOST_NAME_DEVICE);
    size_t dot = stored.find('.');
    size_t base = dot == std::string::npos ? stored.size() : dot;
    size_t extension = dot == std::string::npos ? 0 : stored.size() - dot - 1;
    bool one_dot = dot == std::string::npos || stored.find('.', dot + 1) == std::string::npos;
    if (base < 1 || base > 8 || !one_dot || (dot != std::string::npos && (extension < 1 || extension > 3)))
        return "not 8.3";
    for (unsigned char c : stored) {
        if (c < 0x20 || c == 0x7F) return "holds a control byte";
        if (c == ' ') return "holds a space";
        if (strchr("*?\"<>|+,;=[]:", c)) return std::string("holds \"") + (char)c + "\"";
    }
    return "";
}

std::string stored_name_lossy(const std::string &host) {
    std::string out;
    for (size_t i = 0; i < host.size();) {
        uint32_t c;
        size_t n = utf8_decode(host.data() + i, host.size() - i, &c);
        int byte = n == 0 ? -1 : c < 0x80 ? (int)c : cp437_byte(c);
        out += byte < 0 ? '_' : (char)byte;
        i += n == 0 ? 1 : n;
    }
    return out;
}
