#include "bigfile/pack/short_names.h"

#include <cstring>
#include <map>
#include <set>

#include "text/cp437.h"
#include "text/utf8.h"
#include "host/same_file.h"

// As DOS folds case on every host, so that a name unique here is unique
// wherever the set is extracted (same_file.h).
static std::string dos_key(const std::string &stored) {
    return host_name_key(cp437_to_utf8(stored), HOST_FOLD_CODE_PAGE_LETTERS);
}

// A code page letter's upper case as DOS folds it (é to É), where the code
// page holds one; else the byte.
static unsigned char upper_in_code_page(unsigned char c) {
    std::string folded = host_name_key(cp437_to_utf8(std::string(1, (char)c)), HOST_FOLD_CODE_PAGE_LETTERS);
    std::string back;
    return utf8_to_cp437(folded, &back) && back.size() == 1 ? (unsigned char)back[0] : c;
}

// The bytes of a part of a name that DOS holds, upper-cased (bytes from
// 0x80 up as code page letters unless raw).
static std::string dos_part(const std::string &part, bool raw) {
    std::string out;
    for (char ch : part) {
        unsigned char c = (unsigned char)ch;
        if (c <= ' ' || c == 0x7F || c == '.') continue;
        if (strchr("+,;=[]*?\"<>|:\\/", c)) c = '_';
        if (c >= 'a' && c <= 'z') c = (unsigned char)(c - 'a' + 'A');
        if (c >= 0x80 && !raw) c = upper_in_code_page(c);
        out += (char)c;
    }
    return out;
}

// The first `size` bytes of a part at most. A raw name is the host's bytes:
// where they are UTF-8 the cut takes whole characters, since a character cut
// in two would leave a name that is no host's name (nor shown, nor
// written, as the one it came from).
static std::string cut(const std::string &part, size_t size, bool raw) {
    if (part.size() <= size || !raw) return part.substr(0, size);
    size_t whole = 0;
    uint32_t code_point;
    for (size_t at = 0, n; at < part.size(); at += n) {
        n = utf8_decode(part.data() + at, part.size() - at, &code_point);
        if (n == 0) return part.substr(0, size);  // not UTF-8: bytes are all there is
        if (at + n <= size) whole = at + n;
    }
    return part.substr(0, whole);
}

// The base and the extension a short name is made of; leading dots are no
// extension's (".profile" has none).
static void basis(const std::string &stored, bool raw, std::string *base, std::string *extension) {
    size_t first = stored.find_first_not_of('.');
    size_t dot = stored.rfind('.');
    if (first == std::string::npos || dot == std::string::npos || dot < first) {
        *base = dos_part(stored, raw);
        extension->clear();
    } else {
        *base = dos_part(stored.substr(0, dot), raw);
        *extension = cut(dos_part(stored.substr(dot + 1), raw), 3, raw);
    }
}

// BASE~N.EXT for the lowest N from *next whose name is free; "" when none
// is. *next moves past it: names are only ever taken, so the numbers below
// stay taken for the next name of that basis.
static std::string numbered(const std::string &base, const std::string &extension, bool raw,
                            std::set<std::string> *taken, unsigned long *next) {
    for (unsigned long &n = *next; n <= 999999; ++n) {
        std::string number = std::to_string(n);
        std::string name = cut(base, 7 - number.size(), raw);
        name += '~';
        name += number;
        if (!extension.empty()) {
            name += '.';
            name += extension;
        }
        if (taken->insert(dos_key(name)).second) return name;
    }
    return "";
}

std::vector<std::string> dos_short_names(const std::vector<short_name_request> &names, bool raw) {
    std::vector<std::string> out(names.size());
    std::vector<bool> kept(names.size(), false);
    std::set<std::string> taken;
    std::map<std::string, unsigned long> next;  // by the first 6 of the base and the extension
    // Names kept first, so that no short name takes one of them.
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].keep && taken.insert(dos_key(names[i].stored)).second) {
            out[i] = names[i].stored;
            kept[i] = true;
        }
    for (size_t i = 0; i < names.size(); ++i) {
        if (kept[i]) continue;
        std::string base, extension;
        basis(names[i].stored, raw, &base, &extension);
        if (base.empty()) continue;
        auto at = next.emplace(cut(base, 6, raw) + "." + extension, 1).first;
        out[i] = numbered(base, extension, raw, &taken, &at->second);
    }
    return out;
}
