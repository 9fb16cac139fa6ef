// The shell's wildcards, which the C library of Windows lacks, matched over
// the bytes as fnmatch(3) matches them with no flags (a test compares the
// two on POSIX).
#include "host/wildcard.h"

// The set at p (just past "["): whether c is in it, and *end past its "]";
// false with *end null when no "]" closes it (the "[" is then itself).
static bool in_set(const char *p, unsigned char c, const char **end) {
    bool negated = *p == '!' || *p == '^';
    if (negated) ++p;
    bool found = false;
    bool first = true;
    while (*p && (first || *p != ']')) {
        first = false;
        unsigned char low = (unsigned char)*p;
        if (low == '\\' && p[1]) low = (unsigned char)*++p;
        ++p;
        unsigned char high = low;
        if (*p == '-' && p[1] && p[1] != ']') {
            high = (unsigned char)p[1];
            if (high == '\\' && p[2]) high = (unsigned char)*++p;
            p += 2;
        }
        if (c >= low && c <= high) found = true;
    }
    if (*p != ']') {
        *end = nullptr;
        return false;
    }
    *end = p + 1;
    return found != negated;
}

bool host_wildcard_match_bytes(const char *pattern, const char *text) {
    const char *p = pattern, *t = text;
    const char *star = nullptr, *star_text = nullptr;  // the last "*" and where its run ends
    while (*t) {
        const char *next = nullptr;
        bool matched = false;
        if (*p == '*') {
            star = ++p;
            star_text = t;
            continue;
        }
        if (*p == '?') {
            matched = true;
            next = p + 1;
        } else if (*p == '[') {
            const char *end;
            bool in = in_set(p + 1, (unsigned char)*t, &end);
            if (end) {
                matched = in;
                next = end;
            } else {
                matched = *t == '[';
                next = p + 1;
            }
        } else if (*p == '\\') {
            if (!p[1]) return false;  // a "\\" that escapes nothing matches nothing
            matched = p[1] == *t;
            next = p + 2;
        } else if (*p) {
            matched = *p == *t;
            next = p + 1;
        }
        if (matched) {
            p = next;
            ++t;
        } else if (star) {
            p = star;
            t = ++star_text;
        } else {
            return false;
        }
    }
    while (*p == '*') ++p;
    return *p == '\0';
}
