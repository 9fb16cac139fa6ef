// Drives one stream: header, the parser of the level over the input window
// chunk by chunk, end code, padded last byte.
#include "dcl/implode.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "dcl/encoder.h"
#include "dcl/tokens.h"

namespace dcl_enc {

namespace {

// Puts window positions 0 to n - 1 in the match finder, as the level's
// parser would have on its way past them.
void prime_chains(encoder &e, size_t n) { mf_skip(e.mf, e.win.buf, 0, n, e.win.end); }

void prime_runs(encoder &e, size_t n) { mf_skip_runs(e.mf, e.runs, e.win.buf, 0, n, e.win.end); }

void prime_trees(encoder &e, size_t n) {
    for (size_t i = 0; i < n; ++i) mf_search_best(e.mf, e.runs, e.win.buf, i, e.win.end, e.dict, e.search, nullptr);
}

struct level_setup {
    search_params search;
    void (*parse)(encoder &, size_t);
    void (*prime)(encoder &, size_t);
    size_t lookahead; // bytes wanted after cur before parsing
};

const level_setup LEVELS[] = {
    {{8, 32, 0}, parse_greedy, prime_chains, DCL_MAX_MATCH + 2},
    {{512, DCL_MAX_MATCH, 64}, parse_lazy, prime_runs, DCL_MAX_MATCH + 2},
    {{1024, DCL_MAX_MATCH, RUN_SOURCES}, parse_optimal, prime_trees, OPT_SPAN + DCL_MAX_MATCH + 2},
};

struct free_deleter {
    void operator()(encoder *e) const { std::free(e); }
};

} // namespace

} // namespace dcl_enc

const char *dcl_encode_result_words(dcl_encode_result result) {
    switch (result) {
    case DCL_ENC_OK: return "compressed";
    case DCL_ENC_BAD_PARAM: return "coding, dictionary size or level out of range";
    case DCL_ENC_OUTPUT: return "the output refused bytes";
    }
    return "unknown encoder result";
}

namespace dcl_enc {

namespace {

bool parse_to_end(encoder &e, const level_setup &ls, const dcl_piece &piece, uint64_t bits[2]) {
    const bool *on = e.writes;
    auto failed = [&] {
        return (on[0] && e.bw[0].failed) || (on[1] && e.bw[1].failed);
    };
    input_window &w = e.win;
    while (!failed()) {
        if (!w.eof && w.end - w.cur < ls.lookahead) window_refill(e);
        if (w.cur >= w.end) break; // only at the end of input
        const size_t limit = w.eof ? w.end : w.end - (DCL_MAX_MATCH + 1);
        ls.parse(e, limit);
    }
    for (unsigned c = 0; c < 2; ++c) {
        if (!on[c]) continue;
        if (piece.last) emit_end(e.bw[c]);
        if (bits) bits[c] = bw_bits(e.bw[c]);
        bw_finish(e.bw[c]);
    }
    return !failed();
}

// coding < 0: the tokens of dcl_implode_both.
const dcl_piece WHOLE = {nullptr, 0, true, true};

dcl_encode_result implode_into(dcl_in_fn in_fn, void *in_ctx, const dcl_out_fn out_fn[2],
                               void *const out_ctx[2], int coding, unsigned dict_size, dcl_level level,
                               const dcl_piece &piece, uint64_t bits[2]) {
    const unsigned k = dcl_dict_byte(dict_size);
    if (k == 0 || level < DCL_LEVEL_FAST || level > DCL_LEVEL_BEST || !in_fn ||
        (!out_fn[0] && !out_fn[1]) || piece.before_len > HISTORY)
        return DCL_ENC_BAD_PARAM;

    // Zeroed tables are the empty state of the match finder (see
    // POS_OFFSET); the window's bytes, the bit writers' blocks, the
    // optimal parser's scratch and the links of chains and trees (a link
    // is only followed from a position inserted, which wrote it) are
    // written before they are read, so they are left as they come.
    std::unique_ptr<encoder, free_deleter> owner(static_cast<encoder *>(std::malloc(sizeof(encoder))));
    if (!owner) throw std::bad_alloc();
    std::memset(owner.get(), 0, offsetof(encoder, win) + offsetof(input_window, buf));
    std::memset(owner->mf.head, 0, sizeof owner->mf.head);
    std::memset(owner->mf.last2, 0, sizeof owner->mf.last2);
    owner->opt.done = 0;
    owner->opt.node[0].len = 0;
    if (level != DCL_LEVEL_FAST) runs_reset(owner->runs);
    if (level == DCL_LEVEL_BEST) {
        std::memset(owner->mf.root, 0, sizeof owner->mf.root);
        owner->mf.hint_pos = 0; // no stored position is 0
    }
    encoder &e = *owner;
    const level_setup &ls = LEVELS[level];
    e.coding = coding < 0 ? DCL_CODING_BINARY : dcl_coding(coding);
    e.guess_coding = coding < 0;
    e.k = k;
    e.dict = dict_size;
    e.search = ls.search;
    e.win.in_fn = in_fn;
    e.win.in_ctx = in_ctx;
    e.mf.base = POS_OFFSET;
    for (unsigned c = 0; c < 2; ++c) {
        e.writes[c] = out_fn[c] != nullptr;
        if (!e.writes[c]) continue;
        bw_init(e.bw[c], out_fn[c], out_ctx[c]);
        if (!piece.first) continue;
        bw_put(e.bw[c], c, 8);
        bw_put(e.bw[c], k, 8);
    }
    if (piece.before_len != 0) {
        // The input before the piece is history: in the window ahead of the
        // first position, and in the match finder once the piece's first
        // bytes are there to hash with it.
        input_window &w = e.win;
        std::memcpy(w.buf, piece.before, piece.before_len);
        w.cur = w.end = piece.before_len;
        window_refill(e);
        ls.prime(e, piece.before_len);
    }
    return parse_to_end(e, ls, piece, bits) ? DCL_ENC_OK : DCL_ENC_OUTPUT;
}

} // namespace

} // namespace dcl_enc

dcl_encode_result dcl_implode(dcl_in_fn in_fn, void *in_ctx, dcl_out_fn out_fn, void *out_ctx,
                              dcl_coding coding, unsigned dict_size, dcl_level level) {
    if (coding != DCL_CODING_BINARY && coding != DCL_CODING_ASCII) return DCL_ENC_BAD_PARAM;
    dcl_out_fn fns[2] = {nullptr, nullptr};
    void *ctxs[2] = {nullptr, nullptr};
    fns[coding] = out_fn;
    ctxs[coding] = out_ctx;
    if (!out_fn) return DCL_ENC_BAD_PARAM;
    return dcl_enc::implode_into(in_fn, in_ctx, fns, ctxs, coding, dict_size, level, dcl_enc::WHOLE, nullptr);
}

dcl_encode_result dcl_implode_both(dcl_in_fn in_fn, void *in_ctx, const dcl_out_fn out_fn[2],
                                   void *const out_ctx[2], unsigned dict_size, dcl_level level) {
    return dcl_enc::implode_into(in_fn, in_ctx, out_fn, out_ctx, -1, dict_size, level, dcl_enc::WHOLE, nullptr);
}

dcl_encode_result dcl_implode_piece(dcl_in_fn in_fn, void *in_ctx, const dcl_out_fn out_fn[2],
                                    void *const out_ctx[2], int coding, unsigned dict_size,
                                    dcl_level level, const dcl_piece &piece, uint64_t bits[2]) {
    if (coding > DCL_CODING_ASCII) return DCL_ENC_BAD_PARAM;
    dcl_out_fn fns[2] = {out_fn[0], out_fn[1]};
    if (coding >= 0) fns[1 - coding] = nullptr;
    return dcl_enc::implode_into(in_fn, in_ctx, fns, out_ctx, coding, dict_size, level, piece, bits);
}

void dcl_join_bits(std::vector<uint8_t> *stream, uint64_t *bits, const uint8_t *piece, uint64_t piece_bits) {
    const unsigned shift = static_cast<unsigned>(*bits % 8);
    const size_t held = static_cast<size_t>((*bits + 7) / 8);
    const size_t n = static_cast<size_t>((piece_bits + 7) / 8);
    stream->resize(held);
    if (shift == 0) {
        stream->insert(stream->end(), piece, piece + n);
    } else {
        // Padding bits are zero, so each byte is split across two: its low
        // bits fill the partial byte, its high bits begin the next.
        stream->resize(held + n);
        uint8_t *out = stream->data() + held - 1;
        if (n != 0) {
            // Each byte from two of the piece, so that the loop vectorises.
            out[0] = static_cast<uint8_t>(out[0] | piece[0] << shift);
            for (size_t i = 1; i < n; ++i)
                out[i] = static_cast<uint8_t>(piece[i] << shift | piece[i - 1] >> (8 - shift));
            out[n] = static_cast<uint8_t>(piece[n - 1] >> (8 - shift));
        }
    }
    *bits += piece_bits;
    stream->resize(static_cast<size_t>((*bits + 7) / 8));
}

namespace {

struct memory_source {
    const uint8_t *data;
    size_t left;
};

size_t read_memory(void *ctx, uint8_t *buf, size_t n) {
    auto *src = static_cast<memory_source *>(ctx);
    if (n > src->left) n = src->left;
    if (n != 0) std::memcpy(buf, src->data, n);
    src->data += n;
    src->left -= n;
    return n;
}

bool append_vector(void *ctx, const uint8_t *buf, size_t n) {
    static_cast<std::vector<uint8_t> *>(ctx)->insert(static_cast<std::vector<uint8_t> *>(ctx)->end(),
                                                     buf, buf + n);
    return true;
}

} // namespace

std::vector<uint8_t> dcl_implode_vector(const uint8_t *data, size_t size, dcl_coding coding,
                                        unsigned dict_size, dcl_level level) {
    std::vector<uint8_t> out;
    out.reserve(size / 2 + 64);
    memory_source src{data, size};
    if (dcl_implode(read_memory, &src, append_vector, &out, coding, dict_size, level) != DCL_ENC_OK)
        out.clear();
    return out;
}
