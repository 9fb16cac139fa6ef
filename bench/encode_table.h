// The encoder table: our encoder's three levels against StormLib's implode,
// every output round-tripped through both decoders before anything is timed.
#pragma once
#include <string>
#include <vector>

// Returns the exit status: 1 on a round-trip mismatch (named on stderr).
// dict is the dictionary size of every stream, ours and StormLib's.
// levels: the list of ours to run ("fast,best"), nullptr for all three.
int encode_table(const std::vector<std::string> &files, int reps, unsigned dict, const char *levels);

// Every stream of one of our levels ("fast", "default", "best") or
// StormLib's ("storm"), both codings, on stdout one after another: what a
// checksum of a level's output is taken over.
int emit_streams(const std::vector<std::string> &files, const char *level, unsigned dict);

// The bytes of one level's streams ("storm" too) per class and coding, on
// stdout as lines "CLASS CODING BYTES": finer than the table's ratios.
int class_sizes(const std::vector<std::string> &files, const char *level, unsigned dict);

// Encodes the inputs of one class ("all": every one) once, for an
// instruction count.
int encode_class(const std::vector<std::string> &files, const char *level, int coding,
                 const char *cls, unsigned dict);
