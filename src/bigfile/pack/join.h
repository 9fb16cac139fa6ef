// The streams of a file's pieces joined bit to bit, as they come in file
// order, into its entry: held in memory up to a bound (PACK_HOLD), the rest
// spilled, until the last piece tells the entry's length.
#pragma once
#include <cstdint>
#include <vector>

#include "set/layout_writer.h"
#include "bigfile/pack/encode.h"
#include "bigfile/pack/spill.h"

// Bytes of one entry kept in memory, beyond those the workers hold.
constexpr size_t PACK_HOLD = 8u << 20;

struct pack_join {
    std::vector<uint8_t> held;  // the stream after what was spilled; the last byte partial when held_bits % 8
    uint64_t held_bits = 0;
    uint64_t spilled = 0;       // bytes of the stream before `held`, in the spill
};

// Adds the next piece (its bytes may be taken); false with spill->failed.
bool join_piece(pack_join *j, pack_spill *spill, piece_stream *piece);

// Bytes of the whole stream so far.
uint64_t join_length(const pack_join *j);

// Writes the whole stream as the current entry's data and empties the
// join. False with *layout set when the writer failed, else with
// spill->failed.
bool join_write(pack_join *j, pack_spill *spill, layout_writer *writer, layout_write_result *layout);
