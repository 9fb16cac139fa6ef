// Files in and out of the benchmark.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The regular files named, with directories walked (each level sorted).
// Returns false, after a message, when a path does not exist.
bool expand_paths(const std::vector<std::string> &paths, std::vector<std::string> *files);

// A file's class: the name of the directory holding it, as make-corpus lays
// the corpus out.
std::string class_of(const std::string &path);

bool read_file(const std::string &path, std::vector<uint8_t> *data);
bool write_file(const std::string &path, const uint8_t *data, size_t size);

// Level maps as old games stored them, made by a fixed generator: layers of
// 16-bit tiles, mostly one tile in long runs with rooms, corridors and a few
// scattered objects, so that most of a stream is matches of the longest
// length. Names are "runs/mapNN"; the class is "runs".
void generated_runs(std::vector<std::vector<uint8_t>> *maps, std::vector<std::string> *names);

// Generated data of the shapes where an encoder's search meets many equal
// candidates: sparse bytes in zeros, a repeated tile with noise, records
// that differ in a counter, all zeros, and one random block repeated, 1 MiB
// each. Names are "CLASS/1MiB"; each shape is a class of its own.
void generated_shapes(std::vector<std::vector<uint8_t>> *data, std::vector<std::string> *names);
