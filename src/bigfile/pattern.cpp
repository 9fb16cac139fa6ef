#include "bigfile/pattern.h"

#include <cstdint>
#include <vector>

#include "host/same_file.h"
#include "text/utf8.h"

namespace {

// A character as given and as folded; a byte that begins no UTF-8
// character is kept apart from every code point.
struct character {
    uint32_t given, folded;
};

constexpr uint32_t STRAY_BYTE = 0x80000000u;

std::vector<uint32_t> code_points(const std::string &text) {
    std::vector<uint32_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        uint32_t c;
        size_t n = utf8_decode(text.data() + i, text.size() - i, &c);
        if (n == 0) {
            c = STRAY_BYTE | (unsigned char)text[i];
            n = 1;
        }
        out.push_back(c == '\\' ? '/' : c);
        i += n;
    }
    return out;
}

// Every folding the key makes is of one character into one, so the two
// readings line up.
std::vector<character> characters(const std::string &text) {
    std::vector<uint32_t> given = code_points(text);
    std::vector<uint32_t> folded = code_points(host_name_key(text, HOST_FOLD_CODE_PAGE_LETTERS));
    if (folded.size() != given.size()) folded = given;
    std::vector<character> out(given.size());
    for (size_t i = 0; i < given.size(); ++i) out[i] = {given[i], folded[i]};
    return out;
}

enum token_kind { TOKEN_CHARACTER, TOKEN_ANY, TOKEN_STAR, TOKEN_SET };

struct range {
    character low, high;
};

struct token {
    token_kind kind;
    character c;  // TOKEN_CHARACTER
    bool negated = false;
    std::vector<range> set;  // TOKEN_SET
};

bool same(const character &a, const character &b) { return a.given == b.given || a.folded == b.folded; }

bool in_range(const range &r, const character &c) {
    return (c.given >= r.low.given && c.given <= r.high.given) || (c.folded >= r.low.folded && c.folded <= r.high.folded);
}

bool matches_one(const token &t, const character &c) {
    switch (t.kind) {
    case TOKEN_CHARACTER: return same(t.c, c);
    case TOKEN_ANY: return true;
    case TOKEN_SET:
        for (const range &r : t.set)
            if (in_range(r, c)) return !t.negated;
        return t.negated;
    case TOKEN_STAR: break;
    }
    return false;
}

// The set whose "[" is at p[at]: a token, and the place past its "]";
// false when nothing closes it.
bool parse_set(const std::vector<character> &p, size_t at, token *t, size_t *end) {
    size_t i = at + 1;
    t->kind = TOKEN_SET;
    t->negated = i < p.size() && (p[i].given == '!' || p[i].given == '^');
    if (t->negated) ++i;
    for (bool first = true; i < p.size() && (first || p[i].given != ']'); first = false) {
        range r{p[i], p[i]};
        ++i;
        if (i + 1 < p.size() && p[i].given == '-' && p[i + 1].given != ']') {
            r.high = p[i + 1];
            i += 2;
        }
        t->set.push_back(r);
    }
    if (i >= p.size()) return false;
    *end = i + 1;
    return true;
}

std::vector<token> parse(const std::string &pattern) {
    std::vector<character> p = characters(pattern);
    std::vector<token> out;
    for (size_t i = 0; i < p.size();) {
        token t;
        size_t end;
        if (p[i].given == '*') {
            t.kind = TOKEN_STAR;
            ++i;
        } else if (p[i].given == '?') {
            t.kind = TOKEN_ANY;
            ++i;
        } else if (p[i].given == '[' && parse_set(p, i, &t, &end)) {
            i = end;
        } else {
            t = token{};
            t.kind = TOKEN_CHARACTER;
            t.c = p[i++];
        }
        out.push_back(std::move(t));
    }
    return out;
}

// Whether the tokens match the first n characters of the path whole.
// After a mismatch only the latest "*" needs to take one character more:
// an earlier one could not lead anywhere the latest cannot, so the time
// stays within the product of the lengths.
bool match_whole(const std::vector<token> &pattern, const std::vector<character> &path, size_t n) {
    size_t p = 0, s = 0, m = pattern.size();
    size_t star = SIZE_MAX, resume = 0;
    while (s < n) {
        if (p < m && pattern[p].kind == TOKEN_STAR) {
            star = p++;
            resume = s;
        } else if (p < m && matches_one(pattern[p], path[s])) {
            ++p;
            ++s;
        } else if (star != SIZE_MAX) {
            p = star + 1;
            s = ++resume;
        } else {
            return false;
        }
    }
    while (p < m && pattern[p].kind == TOKEN_STAR) ++p;
    return p == m;
}

}  // namespace

bool pattern_matches(const std::string &pattern, const std::string &path) {
    std::vector<token> tokens = parse(pattern);
    std::vector<character> text = characters(path);
    if (match_whole(tokens, text, text.size())) return true;
    // A directory of the path, without its separator or with it.
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i].given == '/' && (match_whole(tokens, text, i) || match_whole(tokens, text, i + 1))) return true;
    return false;
}
