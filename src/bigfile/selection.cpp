#include "bigfile/selection.h"

#include <cstring>

void selection_setup(selection *s, const std::vector<std::string> &patterns,
                     const std::vector<std::string> &excludes) {
    s->patterns = patterns;
    s->excludes = excludes;
    s->matched.assign(patterns.size(), false);
}

bool selection_active(const selection *s) { return !s->patterns.empty() || !s->excludes.empty(); }

bool selection_takes(selection *s, const char *path) {
    bool taken = s->patterns.empty();
    for (size_t i = 0; i < s->patterns.size(); ++i)
        if (pattern_matches(s->patterns[i], path)) taken = s->matched[i] = true;
    if (!taken) return false;
    for (const std::string &x : s->excludes)
        if (pattern_matches(x, path)) return false;
    return true;
}

// The length of the character at p: a well-formed UTF-8 sequence, else
// the byte alone. The NUL at the end is never a continuation byte.
static size_t character_length(const char *text) {
    const unsigned char *p = (const unsigned char *)text;
    auto in = [](unsigned char c, unsigned char low, unsigned char high) { return c >= low && c <= high; };
    size_t n = in(p[0], 0xC2, 0xDF) ? 2 : in(p[0], 0xE0, 0xEF) ? 3 : in(p[0], 0xF0, 0xF4) ? 4 : 1;
    unsigned char low = p[0] == 0xE0 ? 0xA0 : p[0] == 0xF0 ? 0x90 : 0x80;
    unsigned char high = p[0] == 0xED ? 0x9F : p[0] == 0xF4 ? 0x8F : 0xBF;
    if (n > 1 && !in(p[1], low, high)) return 1;
    for (size_t i = 2; i < n; ++i)
        if (!in(p[i], 0x80, 0xBF)) return 1;
    return n;
}

static char folded(char c) {
    if (c >= 'A' && c <= 'Z') return (char)(c - 'A' + 'a');
    return c == '\\' ? '/' : c;
}

// Whether the characters at a and b, of length n, are the same.
static bool same_character(const char *a, const char *b, size_t n) {
    if (n == 1) return folded(*a) == folded(*b);
    return memcmp(a, b, n) == 0;
}

bool pattern_matches(const std::string &pattern, const char *path) {
    // After a mismatch only the latest "*" needs to take one character more:
    // an earlier one could not lead anywhere the latest cannot, so the time
    // stays within the product of the lengths.
    const char *pat = pattern.c_str();
    size_t p = 0, s = 0, m = pattern.size();
    size_t star = std::string::npos, resume = 0;
    while (path[s]) {
        size_t here = character_length(path + s);
        size_t wanted = p < m ? character_length(pat + p) : 0;
        if (p < m && pat[p] == '*') {
            star = p++;
            resume = s;
        } else if (p < m && (pat[p] == '?' || (wanted == here && same_character(pat + p, path + s, here)))) {
            p += wanted;
            s += here;
        } else if (star != std::string::npos) {
            p = star + 1;
            resume += character_length(path + resume);
            s = resume;
        } else {
            return false;
        }
    }
    while (p < m && pat[p] == '*') ++p;
    return p == m;
}
