#include "bigfile/read/selection.h"

#include <cstring>

#include "text/dos_path.h"
#include "text/utf8.h"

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

bool selection_would_take(const selection *s, const char *path) {
    bool taken = s->patterns.empty();
    for (size_t i = 0; i < s->patterns.size() && !taken; ++i) taken = pattern_matches(s->patterns[i], path);
    if (!taken) return false;
    for (const std::string &x : s->excludes)
        if (pattern_matches(x, path)) return false;
    return true;
}

// The length of the character at p, of `left` bytes: a well-formed UTF-8
// character, else the byte alone.
static size_t character_length(const char *p, size_t left) {
    uint32_t code_point;
    size_t n = utf8_decode(p, left, &code_point);
    return n ? n : 1;
}

static char folded(char c) { return c == '\\' ? '/' : dos_lower(c); }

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
    size_t star = std::string::npos, resume = 0, n = strlen(path);
    while (s < n) {
        size_t here = character_length(path + s, n - s);
        size_t wanted = p < m ? character_length(pat + p, m - p) : 0;
        if (p < m && pat[p] == '*') {
            star = p++;
            resume = s;
        } else if (p < m && (pat[p] == '?' || (wanted == here && same_character(pat + p, path + s, here)))) {
            p += wanted;
            s += here;
        } else if (star != std::string::npos) {
            p = star + 1;
            resume += character_length(path + resume, n - resume);
            s = resume;
        } else {
            return false;
        }
    }
    while (p < m && pat[p] == '*') ++p;
    return p == m;
}
