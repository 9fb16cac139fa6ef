// The decoder table: every decoder checked byte for byte on every stream,
// then timed, interleaved, over repetitions.
#pragma once
#include <vector>

#include "decoders.h"
#include "streams.h"

// enabled[d] says which decoders run. Returns the exit status: 1 on a
// mismatch (named on stderr), else 0.
int decode_table(const std::vector<bench_stream> &streams,
                 const std::vector<std::vector<uint8_t>> &plains, int reps,
                 const bool enabled[DEC_COUNT]);
