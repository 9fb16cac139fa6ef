// The decoders the encoder's output is checked against: StormLib's explode,
// dynamite (binary coding only) and our own decoder.
#pragma once
#include <optional>

#include "reference_coders.h"
#include "stream_check.h"

// Each returns the decoded bytes, or nothing when the decoder reports an
// error. A padding byte is added for the decoders that refuse a first read
// of 4 bytes or fewer; bytes after the end code change nothing.
std::optional<Bytes> storm_decode(const Bytes &stream);
std::optional<Bytes> dynamite_decode(const Bytes &stream);
std::optional<Bytes> ours_decode(const Bytes &stream);

Bytes read_file(const char *path, size_t max = SIZE_MAX);
