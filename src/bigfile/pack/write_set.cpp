/*
 * Writes a set as one forward stream, then swaps it into place. pack_write_set wraps write_set,
 * which starts the writer, writes the directory list and lets encode_in_order hand compressed
 * pieces to take_piece; a file's last piece triggers the kept entries due before it, then its own
 * entry. The writer, output, join, spill and counters all live in pack_run and carry over from
 * call to call. pack_place_set belongs after a pack_write_set that returned true, since it counts
 * the big files from the same writer and finishes the same output.
 */
#include "bigfile/pack/write_set.h"

#include "bigfile/pack/jobs.h"
#include "bigfile/report.h"

// The sink knows best why a write failed.
static failure write_failure(const pack_run *p, layout_write_result r) {
    // LAYOUT_WRITE_FAILED means the output refused the bytes and holds the reason; other results
    // are the layout's own refusals and have fixed words.
    return r == LAYOUT_WRITE_FAILED ? p->output.failed : refused(layout_write_result_words(r));
}

// What the pool hands each piece to.
struct pool_taker {
    pack_run *run;
    const pack_plan *plan;
    failure *error;
};

// The kept entries that come before the tree's file `index`: their fields,
// then their bytes as the older set holds them.
static bool write_kept_before(pack_run *p, const pack_plan &plan, size_t index, failure *error) {
    // next_kept only moves forward, so plan.kept must be sorted by `before`; an entry out of order
    // would hold back those behind it. With `before` values 0, 2, 2, index 0 writes one entry,
    // index 1 none and index 2 the other two.
    for (; p->next_kept < plan.kept.size() && plan.kept[p->next_kept].before <= index; ++p->next_kept) {
        const pack_kept &kept = plan.kept[p->next_kept];
        layout_write_result r = layout_write_entry(&p->writer, kept.directory_index, kept.name.c_str(), kept.length);
        // A false copy with r still OK has filled *error itself; with r changed, the writer failed
        // and the test below words it.
        if (r == LAYOUT_WRITE_OK && !plan.copy(plan.copy_ctx, kept, &p->writer, &r, error) && r == LAYOUT_WRITE_OK)
            return false;
        if (r != LAYOUT_WRITE_OK) {
            *error = write_failure(p, r);
            return false;
        }
        ++p->entries_done;
        p->progress_base += (uint64_t)kept.length;
        progress_update(&p->progress, p->progress_base, p->entries_done);
    }
    return true;
}

// Writes an entry's fields, then its data: the stream of a file of one
// piece, or the pieces joined.
static bool write_entry(pack_run *p, const pack_file &file, const piece_stream *whole, failure *error) {
    // The length goes into the entry's fields ahead of the data, so it must be final here: a
    // joined file can be written only once all its pieces are in.
    uint64_t length = whole ? whole->bytes.size() : join_length(&p->join);
    // The field is a signed 32-bit number: 2147483647 bytes still pass, one more is refused before
    // the cast could change the value.
    if (length > (uint64_t)INT32_MAX) {
        *error = refused("the compressed entry of " + file.path + " is longer than 2147483647 bytes");
        return false;
    }
    layout_writer *writer = &p->writer;
    layout_write_result r = layout_write_entry(writer, file.directory_index, file.name.c_str(), (int32_t)length);
    if (r == LAYOUT_WRITE_OK) {
        // join_write can fail on two sides: r still OK means the spill failed, otherwise the
        // writer did.
        if (whole) {
            r = layout_write_data(writer, whole->bytes.data(), whole->bytes.size());
        } else if (!join_write(&p->join, &p->spill, writer, &r) && r == LAYOUT_WRITE_OK) {
            *error = p->spill.failed;
            return false;
        }
    }
    if (r != LAYOUT_WRITE_OK) {
        *error = write_failure(p, r);
        return false;
    }
    ++p->entries_done;
    return true;
}

static bool take_piece(void *ctx, const pack_unit &unit, piece_stream *stream) {
    pool_taker *t = static_cast<pool_taker *>(ctx);
    pack_run *p = t->run;
    const pack_file &file = t->plan->tree->files[unit.file];
    const bool last = unit.piece + 1 == unit.pieces;
    // The stream of a one-piece file skips the join and goes straight to write_entry.
    if (unit.pieces > 1 && !join_piece(&p->join, &p->spill, stream)) {
        *t->error = p->spill.failed;
        return false;
    }
    // Kept entries must go out before this file's fields, as the writer takes entries in set
    // order.
    if (last && !write_kept_before(p, *t->plan, unit.file, t->error)) return false;
    if (last && !write_entry(p, file, unit.pieces == 1 ? stream : nullptr, t->error)) return false;
    // The last piece adds what remains: a file of two full pieces and 10 bytes adds PACK_PIECE
    // twice, then 10, so the sum is exactly file.size.
    p->progress_base += last ? file.size - (uint64_t)unit.piece * PACK_PIECE : PACK_PIECE;
    progress_update(&p->progress, p->progress_base, p->entries_done);
    return true;
}

// Writes the whole set; false with *error on any failure.
static bool write_set(pack_run *p, const pack_plan &plan, const pack_settings &settings, uint64_t big_file_size,
                      unsigned jobs, failure *error) {
    const pack_tree &tree = *plan.tree;
    std::vector<const char *> names;
    for (const std::string &d : tree.directories) names.push_back(d.c_str());
    layout_writer *writer = &p->writer;
    layout_writer_start(writer, big_file_size, output_start, output_write, &p->output);
    if (names.size() > LAYOUT_MAX_DIRECTORIES) {
        *error = refused("more than 64 directories to list (a set lists at most 64)");
        return false;
    }
    layout_write_result r = layout_write_directories(writer, names.data(), (int)names.size());
    if (r == LAYOUT_WRITE_HEADER_TOO_BIG) {
        *error = refused("the directory list (" + std::to_string(layout_header_size(names.data(), (int)names.size())) +
                         " bytes) does not fit in a big file of " + std::to_string(big_file_size) + " bytes");
        return false;
    }
    if (r != LAYOUT_WRITE_OK) {
        *error = write_failure(p, r);
        return false;
    }
    uint64_t total = tree.total_size;
    // Kept entries count by their compressed length and files by their full size, the same amounts
    // the progress steps add.
    for (const pack_kept &kept : plan.kept) total += (uint64_t)kept.length;
    progress_start(&p->progress, total, (long)(tree.files.size() + plan.kept.size()));
    p->progress_base = 0;
    p->entries_done = 0;
    p->next_kept = 0;
    // The taker shares the caller's error, so a failure inside take_piece reaches pack_write_set
    // by the same route as one of the encoder.
    pool_taker taker{p, &plan, error};
    if (!encode_in_order(tree, settings, jobs, take_piece, &taker, error)) return false;
    // Writes the entries placed after the last file, or all of them when the tree has no files and
    // take_piece never ran.
    if (!write_kept_before(p, plan, tree.files.size(), error)) return false;
    progress_end(&p->progress);
    return true;
}

bool pack_write_set(pack_run *p, const pack_plan &plan, const pack_settings &settings, uint64_t big_file_size,
                    unsigned jobs) {
    failure failed;
    bool written = write_set(p, plan, settings, big_file_size, jobs, &failed);
    // The spill is closed on success and failure alike; a spill error was already copied into
    // `failed`.
    spill_close(&p->spill);
    if (written) return true;
    progress_end(&p->progress);
    output_abandon(&p->output);
    complain(&p->progress, "%s; nothing written\n", failure_words(failed).c_str());
    return false;
}

swap_result pack_place_set(pack_run *p, int *count) {
    std::string warning;
    std::vector<failure> messages;
    *count = layout_big_files(&p->writer);
    // The count is taken first because output_finish needs it; the caller gets it even when the
    // swap fails.
    swap_result placed = output_finish(&p->output, *count, &messages, &warning);
    progress_display *shown = &p->progress;
    if (placed == SWAP_FAILED) {
        for (size_t i = 0; i < messages.size(); ++i)
            complain(shown, "%s%s\n", failure_words(messages[i]).c_str(), i == 0 ? "; nothing written" : "");
        return placed;
    }
    for (const failure &message : messages) complain(shown, "%s\n", failure_words(message).c_str());
    if (!warning.empty()) warn(shown, "%s\n", warning.c_str());
    return placed;
}
