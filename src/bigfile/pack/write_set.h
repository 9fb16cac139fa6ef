// Writing a set and putting it in place: the directory list, then each
// entry in the set's order, either a file of the tree compressed now (the
// workers, the join and the spill) or an entry of an older set copied as
// its compressed bytes, never decoded; then the swap. pack writes a tree
// alone; the commands that change a set mix both.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "set/layout_writer.h"
#include "bigfile/failure.h"
#include "bigfile/pack/encode.h"
#include "bigfile/pack/join.h"
#include "bigfile/pack/output.h"
#include "bigfile/pack/spill.h"
#include "bigfile/pack/swap.h"
#include "bigfile/pack/walk.h"
#include "bigfile/progress.h"

// An entry copied from an older set as it is.
struct pack_kept {
    size_t before;            // written just before the tree's file of this index (files.size(): after the last)
    uint8_t directory_index;  // in the list written
    std::string name;         // the stored file name
    int32_t length;           // its compressed bytes
    size_t id;                // the caller's
};

// Writes the `kept.length` bytes of a kept entry's data through
// layout_write_data; false with *written set when the writer failed, else
// with *error.
typedef bool (*pack_copy_fn)(void *ctx, const pack_kept &kept, layout_writer *writer, layout_write_result *written,
                             failure *error);

// What is written: the tree's directories as the list, its files
// compressed, and the kept entries among them, in the order of `before`.
struct pack_plan {
    const pack_tree *tree = nullptr;
    std::vector<pack_kept> kept;
    pack_copy_fn copy = nullptr;
    void *copy_ctx = nullptr;
};

// One run that writes a set: where it goes, its writer, the entry being
// joined from its pieces, and the progress display.
struct pack_run {
    pack_output output;
    layout_writer writer;
    pack_spill spill;
    pack_join join;
    progress_display progress;
    uint64_t progress_base = 0;  // bytes of the pieces taken
    long entries_done = 0;
    size_t next_kept = 0;
};

// Writes the whole set under its temporaries (output.h), the spill beside
// it, and closes the spill. False, with the temporaries removed and the
// reason said, "; nothing written".
bool pack_write_set(pack_run *run, const pack_plan &plan, const pack_settings &settings, uint64_t big_file_size,
                    unsigned jobs);

// Puts the written set in place (swap.h), saying what failed or was left.
// *count is the new set's big files.
swap_result pack_place_set(pack_run *run, int *count);
