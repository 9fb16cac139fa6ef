// The size of pack's big files as given to --volume-size: bytes, a size in
// k, M or G (1024-based), or a floppy disk by its common name.
#pragma once
#include <cstdint>
#include <string>

// The floppy names, smallest first, as help and messages list them.
extern const char pack_floppy_names[];

// `text` in bytes, within [low, high]; false when it is none of the forms
// or out of range.
bool parse_volume_size(const std::string &text, uint64_t low, uint64_t high, uint64_t *bytes);
