#include "host/same_file.h"

#include "text/dos_path.h"
#include "host/dos_tree.h"
#include "host/platform.h"
#include "text/utf8.h"

// The upper case of a letter that Windows folds, for the code points of
// code page 437's letters and of their other case; others stay. Checked
// against the system's own comparison of names in the tests.
static uint32_t windows_upper(uint32_t c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // Latin-1: à-þ but ÷
    if (c == 0xFF) return 0x178;                                // ÿ
    if (c == 0x192) return 0x191;                               // ƒ
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;  // Greek α-ω but final ς
    return c;
}

// UTF-8 with each character folded. Bytes that are not UTF-8 are kept: no
// file has such a name there.
static std::string fold_code_page_letters(const std::string &name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        uint32_t c;
        size_t n = utf8_decode(name.data() + i, name.size() - i, &c);
        if (n == 0) {
            out += name[i++];
            continue;
        }
        utf8_append(&out, windows_upper(c));
        i += n;
    }
    return out;
}

std::string host_name_key(const std::string &name, host_name_folding how) {
    if (how == HOST_FOLD_CODE_PAGE_LETTERS) return fold_code_page_letters(name);
    std::string out = name;
    for (char &c : out)
        if (c >= 'a' && c <= 'z') c = (char)(c - 0x20);
    return out;
}

std::string host_dos_path_key(const dos_tree *tree, const char *dos_path) {
    std::string out;
    for (const std::string &level : dos_path_levels(host_dos_bytes(tree->tool.names, dos_path).c_str())) {
        if (!out.empty()) out += '/';
        out += host_name_key(level);
    }
    return out;
}
