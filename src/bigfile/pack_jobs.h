// Files compressed by a fixed pool of workers and handed on in walk order,
// so that the set is the same whatever the number of workers.
#pragma once
#include <string>

#include "bigfile/pack_encode.h"
#include "bigfile/pack_walk.h"

// Takes the entry of file `index` of the tree; false stops the run (its
// message is the taker's own).
typedef bool (*pack_take_fn)(void *ctx, size_t index, const encoded_entry &entry);

// Compresses every file of the tree with `jobs` workers (2 or more) and
// hands the entries to `take` in walk order from this thread. A file that
// fails stops the run at that file with its message in *error, as one
// thread would; false then, or when `take` refused.
bool encode_in_order(const pack_tree &tree, const pack_settings &settings, unsigned jobs, pack_take_fn take,
                     void *take_ctx, std::string *error);
