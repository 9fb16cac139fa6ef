// Drives one stream: header, the parser of the level over the input window
// chunk by chunk, end code, padded last byte.
#include "dcl/implode.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "dcl/encoder.h"
#include "dcl/tokens.h"

namespace dcl_enc {

namespace {

struct level_setup {
    search_params search;
    void (*parse)(encoder &, size_t);
    size_t lookahead; // bytes wanted after cur before parsing
};

const level_setup LEVELS[] = {
    {{8, 32}, parse_greedy, DCL_MAX_MATCH + 2},
    {{512, 258}, parse_lazy, DCL_MAX_MATCH + 2},
    {{1024, 256}, parse_optimal, OPT_BLOCK + DCL_MAX_MATCH + 1},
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

dcl_encode_result dcl_implode(dcl_in_fn in_fn, void *in_ctx, dcl_out_fn out_fn, void *out_ctx,
                              dcl_coding coding, unsigned dict_size, dcl_level level) {
    using namespace dcl_enc;
    const unsigned k = dcl_dict_byte(dict_size);
    if (k == 0 || (coding != DCL_CODING_BINARY && coding != DCL_CODING_ASCII) ||
        level < DCL_LEVEL_FAST || level > DCL_LEVEL_BEST || !in_fn || !out_fn)
        return DCL_ENC_BAD_PARAM;

    // Zeroed memory is the empty state of every table (see POS_OFFSET), and
    // calloc gets it without touching pages the level never uses.
    std::unique_ptr<encoder, free_deleter> owner(static_cast<encoder *>(std::calloc(1, sizeof(encoder))));
    if (!owner) throw std::bad_alloc();
    encoder &e = *owner;
    const level_setup &ls = LEVELS[level];
    e.coding = coding;
    e.k = k;
    e.dict = dict_size;
    e.search = ls.search;
    e.win.in_fn = in_fn;
    e.win.in_ctx = in_ctx;
    e.mf.base = POS_OFFSET;
    bw_init(e.bw, out_fn, out_ctx);

    bw_put(e.bw, static_cast<uint32_t>(coding), 8);
    bw_put(e.bw, k, 8);
    input_window &w = e.win;
    while (!e.bw.failed) {
        if (!w.eof && w.end - w.cur < ls.lookahead) window_refill(e);
        if (w.cur >= w.end) break; // only at the end of input
        const size_t limit = w.eof ? w.end : w.end - (DCL_MAX_MATCH + 1);
        ls.parse(e, limit);
    }
    emit_end(e.bw);
    bw_finish(e.bw);
    return e.bw.failed ? DCL_ENC_OUTPUT : DCL_ENC_OK;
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

std::vector<uint8_t> dcl_implode_buffer(const uint8_t *data, size_t size, dcl_coding coding,
                                        unsigned dict_size, dcl_level level) {
    std::vector<uint8_t> out;
    out.reserve(size / 2 + 64);
    memory_source src{data, size};
    if (dcl_implode(read_memory, &src, append_vector, &out, coding, dict_size, level) != DCL_ENC_OK)
        out.clear();
    return out;
}
