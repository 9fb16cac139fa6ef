/*
 * Measures candidates against a mistyped word with a table of edit distances, keeps those that tie
 * for nearest, and words such a list as a question, or as empty text when there is none.
 */
#include "bigfile/spelling.h"

#include <algorithm>

// Edits from a to b, a swap of neighbours counting as one (a typist's
// commonest slip after a wrong letter).
static size_t edits(const std::string &a, const std::string &b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t changed = d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, changed});
            // A swap costs one edit on top of the prefixes before both letters: "ab" to "ba" gives
            // 1, where changing each letter gives 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

std::vector<std::string> nearest_spellings(const std::string &word, const std::vector<std::string> &candidates) {
    size_t allowed = word.size() <= 4 ? 1 : 2;
    size_t best = allowed + 1;
    std::vector<std::string> nearest;
    for (const std::string &c : candidates) {
        size_t e = edits(word, c);
        // An exact match is no suggestion; a tie with best joins the list, while a nearer
        // candidate empties it first.
        if (e == 0 || e > allowed || e > best) continue;
        if (e < best) nearest.clear();
        best = e;
        if (std::find(nearest.begin(), nearest.end(), c) == nearest.end()) nearest.push_back(c);
    }
    return nearest;
}

std::string did_you_mean(const std::vector<std::string> &nearest, const char *quote) {
    if (nearest.empty()) return "";
    std::string out = "; did you mean ";
    for (size_t i = 0; i < nearest.size(); ++i) {
        if (i > 0) out += i + 1 == nearest.size() ? " or " : ", ";
        out += quote + nearest[i] + quote;
    }
    return out + "?";
}
