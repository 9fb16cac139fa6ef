/*
 * Decides by patterns first and exclusions second whether a path is taken; selection_setup must
 * run before selection_takes, which indexes matched by pattern.
 */
#include "bigfile/read/selection.h"

#include "bigfile/pattern.h"

void selection_setup(selection *s, const std::vector<std::string> &patterns,
                     const std::vector<std::string> &excludes) {
    s->patterns = patterns;
    s->excludes = excludes;
    s->matched.assign(patterns.size(), false);
}

bool selection_active(const selection *s) { return !s->patterns.empty() || !s->excludes.empty(); }

bool selection_takes(selection *s, const char *path) {
    bool taken = s->patterns.empty();
    // No early exit here, unlike in selection_would_take: each pattern that matches has to be
    // noted in matched, even when another has already taken the path or an exclusion refuses it
    // below.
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
