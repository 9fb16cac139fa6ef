// "Did you mean": the nearest spellings among the names a word could have
// meant, for a command or an option typed wrong.
#pragma once
#include <string>
#include <vector>

// The candidates nearest to `word` in edits (a letter added, dropped,
// changed, or two neighbours swapped), in the order given; none when even
// the nearest is too far off to be a slip of the hand (more than one edit
// in a word of up to four letters, more than two in a longer one).
std::vector<std::string> nearest_spellings(const std::string &word, const std::vector<std::string> &candidates);

// "; did you mean 'A'?" or "; did you mean 'A' or 'B'?" with `quote` around
// each, or "" for none.
std::string did_you_mean(const std::vector<std::string> &nearest, const char *quote);
