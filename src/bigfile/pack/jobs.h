// The units of the work (encode.h) done by a fixed pool of workers and
// handed on in unit order, so that the set is the same whatever the number
// of workers.
#pragma once
#include <string>

#include "bigfile/pack/encode.h"
#include "bigfile/pack/walk.h"

// Takes the stream of a piece; false stops the run (its message is the
// taker's own).
typedef bool (*pack_take_fn)(void *ctx, const pack_unit &unit, piece_stream *stream);

// Compresses every file of the tree with `jobs` workers (with 1, on this
// thread alone) and hands each piece's stream to `take` in unit order from
// this thread. A unit that fails stops the run there with its message in
// *error, as one thread would; false then, or when `take` refused.
bool encode_in_order(const pack_tree &tree, const pack_settings &settings, unsigned jobs, pack_take_fn take,
                     void *take_ctx, failure *error);
