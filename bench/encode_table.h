// The encoder table: our encoder's three levels against StormLib's implode,
// every output round-tripped through both decoders before anything is timed.
#pragma once
#include <string>
#include <vector>

// Returns the exit status: 1 on a round-trip mismatch (named on stderr).
// dict is the dictionary size of every stream, ours and StormLib's.
int encode_table(const std::vector<std::string> &files, int reps, unsigned dict);
