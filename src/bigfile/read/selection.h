// Which entries list, test, extract and compare take: those whose path, as
// the names are shown, one of the patterns matches (every entry when none is
// given), less those that an excluding pattern matches (pattern.h).
#pragma once
#include <string>
#include <vector>

struct selection {
    std::vector<std::string> patterns, excludes;
    std::vector<bool> matched;  // for each pattern: it matched an entry
};

void selection_setup(selection *s, const std::vector<std::string> &patterns,
                     const std::vector<std::string> &excludes);

// True when patterns or exclusions leave some entries out.
bool selection_active(const selection *s);

// Whether the entry of this stored path is taken; notes the patterns that
// match it, taken or not.
bool selection_takes(selection *s, const char *path);
// The same answer, noting nothing: for paths that are no entry's.
bool selection_would_take(const selection *s, const char *path);
