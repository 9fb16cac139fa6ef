/*
 * Keeps bytes in a scratch file, made at the first append, and hands them back in order through a
 * callback. After a full replay the same file is filled again from its start: size counts the
 * current round alone, and reused tells the next append to seek back first.
 */
#include "bigfile/pack/spill.h"

#include <vector>

#include "bigfile/pack/names.h"
#include "host/host.h"
#include "host/host_identity.h"
#include "host/process.h"

constexpr size_t REPLAY_BLOCK = 256u << 10;

// The scratch file has no name: the directory it is in is named.
static bool fail(pack_spill *s, const char *what) {
    s->failed = failed_call(std::string(what) + " a scratch file in", s->dir);
    return false;
}

bool spill_append(pack_spill *s, const uint8_t *data, size_t n) {
    if (!s->file) {
        s->file = host_create_scratch(s->dir.c_str(), scratch_prefix(host_process_id()).c_str());
        if (!s->file) return fail(s, "cannot create");
    } else if (s->size == 0 && s->reused && host_seek(s->file, 0) != 0) {
        return fail(s, "cannot seek in");
    }
    if (host_write(data, n, s->file) != n) return fail(s, "write error in");
    s->size += n;
    return true;
}

bool spill_replay(pack_spill *s, bool (*take)(void *ctx, const uint8_t *data, size_t n), void *ctx) {
    if (s->size == 0) return true;
    // A full disk may show only at the flush.
    if (host_flush(s->file) != 0) return fail(s, "write error in");
    if (host_seek(s->file, 0) != 0) return fail(s, "cannot seek in");
    std::vector<uint8_t> block(REPLAY_BLOCK);
    // 600 KiB comes back as blocks of 256, 256 and 88 KiB.
    for (uint64_t left = s->size; left > 0;) {
        size_t n = left < REPLAY_BLOCK ? (size_t)left : REPLAY_BLOCK;
        if (host_read(block.data(), n, s->file) != n) return fail(s, "read error in");
        // A refusal by take leaves s->failed and size untouched, so the caller must find the
        // reason in its own ctx.
        if (!take(ctx, block.data(), n)) return false;
        left -= n;
    }
    s->size = 0;
    s->reused = true;
    return true;
}

void spill_close(pack_spill *s) {
    if (s->file) host_close(s->file);  // the file goes with its last descriptor
    s->file = nullptr;
    s->size = 0;
    s->reused = false;
}
