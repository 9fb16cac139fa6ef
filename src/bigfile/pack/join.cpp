#include "bigfile/pack/join.h"

#include "dcl/implode.h"

bool join_piece(pack_join *j, pack_spill *spill, piece_stream *piece) {
    if (j->held_bits == 0 && j->spilled == 0) {
        // Room for all that is held, so that it is never copied to grow;
        // the pages are touched only as bytes come.
        j->held.reserve(PACK_HOLD + 2 * PACK_PIECE);
        j->held.assign(piece->bytes.begin(), piece->bytes.end());
        j->held_bits = piece->bits;
    } else {
        dcl_join_bits(&j->held, &j->held_bits, piece->bytes.data(), piece->bits);
    }
    if (j->held.size() < PACK_HOLD) return true;
    // The whole bytes go; a partial last byte stays to take the next bits.
    size_t whole = (size_t)(j->held_bits / 8);
    if (!spill_append(spill, j->held.data(), whole)) return false;
    j->held.erase(j->held.begin(), j->held.begin() + (ptrdiff_t)whole);
    j->held_bits %= 8;
    j->spilled += whole;
    return true;
}

uint64_t join_length(const pack_join *j) { return j->spilled + (j->held_bits + 7) / 8; }

struct replay_target {
    layout_writer *writer;
    layout_write_result result;
};

static bool replay_into(void *ctx, const uint8_t *data, size_t n) {
    replay_target *t = static_cast<replay_target *>(ctx);
    t->result = layout_write_data(t->writer, data, n);
    return t->result == LAYOUT_WRITE_OK;
}

bool join_write(pack_join *j, pack_spill *spill, layout_writer *writer, layout_write_result *layout) {
    replay_target target{writer, LAYOUT_WRITE_OK};
    bool replayed = spill_replay(spill, replay_into, &target);
    *layout = target.result;
    if (replayed) *layout = layout_write_data(writer, j->held.data(), j->held.size());
    *j = pack_join{};
    return replayed && *layout == LAYOUT_WRITE_OK;
}
