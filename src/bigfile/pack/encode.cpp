#include "bigfile/pack/encode.h"

#include <algorithm>
#include <cstring>

#include "dcl/format.h"
#include "dcl/implode.h"
#include "host/host.h"

// The history a piece is primed with: the largest dictionary.
constexpr uint64_t HISTORY = DCL_DICT_SIZE_MAX;
constexpr unsigned BINARY_LITERAL_BITS = 9;

uint32_t pack_pieces(uint64_t size) { return size <= PACK_PIECE ? 1 : (uint32_t)((size + PACK_PIECE - 1) / PACK_PIECE); }

std::vector<pack_unit> pack_units(const pack_tree &tree, const pack_settings &settings) {
    std::vector<pack_unit> units;
    for (size_t i = 0; i < tree.files.size(); ++i) {
        uint32_t pieces = pack_pieces(tree.files[i].size);
        if (settings.coding == PACK_CODING_AUTO && pieces > 1)
            for (uint32_t k = 0; k < pieces; ++k) units.push_back({i, k, pieces, true});
        for (uint32_t k = 0; k < pieces; ++k) units.push_back({i, k, pieces, false});
    }
    return units;
}

// A piece after its history, and the byte past the last piece.
constexpr size_t BUFFER_SIZE = HISTORY + PACK_PIECE + 1;

void pack_buffer_take(pack_buffer *buffer) {
    if (buffer->bytes.size() < BUFFER_SIZE) buffer->bytes.resize(BUFFER_SIZE);
}

// Reads piece `piece` of the file into the buffer, after up to `history`
// bytes before it: *before bytes of history, then *length of the piece.
static bool read_piece(const pack_file &file, uint32_t piece, uint64_t history, pack_buffer *buffer, size_t *before,
                       size_t *length, failure *error) {
    const uint64_t start = (uint64_t)piece * PACK_PIECE;
    const size_t n = (size_t)std::min<uint64_t>(PACK_PIECE, file.size - start);
    const size_t h = (size_t)std::min(start, history);
    // The last piece asks for a byte more, to see that the file ends where
    // the walk saw it end.
    const bool last = start + n == file.size;
    const size_t want = h + n + (last ? 1 : 0);
    if (buffer->bytes.size() < want) pack_buffer_take(buffer);
    host_file *f = open_tree_file(file, error);
    if (!f) return false;
    bool sought = h == start || host_seek(f, start - h) == 0;
    size_t got = sought ? host_read(buffer->bytes.data(), want, f) : 0;
    bool ended = got == want || host_eof(f);
    // Why, before the close can change it.
    failure unread = sought && ended ? failure{} : failed_call("read error in", file.path);
    // The file held still from the walk to the end of this read: what was
    // read is one version of it. Every piece is checked so, in whatever
    // order the workers read them.
    bool still = sought && ended && tree_file_held_still(f, file, &unread);
    host_close(f);  // read only: the result says nothing
    if (!still) {
        *error = unread;
        return false;
    }
    if (got != h + n) {
        *error = refused(changed_message(file));
        return false;
    }
    *before = h;
    *length = n;
    return true;
}

static uint64_t ascii_literal_bits(const uint8_t *data, size_t n) {
    // Four sums, so that the adds do not wait on each other.
    uint64_t sum[4] = {0, 0, 0, 0};
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (int k = 0; k < 4; ++k) sum[k] += DCL_LITERAL_CODE_LEN[data[i + k]];
    for (; i < n; ++i) sum[0] += DCL_LITERAL_CODE_LEN[data[i]];
    return sum[0] + sum[1] + sum[2] + sum[3] + n;  // the flag bit of each
}

int auto_coding(uint64_t ascii_bits, uint64_t size) {
    return ascii_bits < size * BINARY_LITERAL_BITS ? DCL_CODING_ASCII : DCL_CODING_BINARY;
}

bool scan_piece(const pack_file &file, uint32_t piece, pack_buffer *buffer, uint64_t *ascii_bits,
                failure *error) {
    size_t before, length;
    if (!read_piece(file, piece, 0, buffer, &before, &length, error)) return false;
    *ascii_bits = ascii_literal_bits(buffer->bytes.data(), length);
    return true;
}

struct memory_input {
    const uint8_t *data;
    size_t left;
};

static size_t read_memory(void *ctx, uint8_t *buf, size_t n) {
    memory_input *in = static_cast<memory_input *>(ctx);
    n = std::min(n, in->left);
    memcpy(buf, in->data, n);
    in->data += n;
    in->left -= n;
    return n;
}

static bool append_bytes(void *ctx, const uint8_t *buf, size_t n) {
    std::vector<uint8_t> *out = static_cast<std::vector<uint8_t> *>(ctx);
    out->insert(out->end(), buf, buf + n);
    return true;
}

bool encode_piece(const pack_file &file, const pack_settings &settings, int coding, uint32_t piece,
                  pack_buffer *buffer, piece_stream *out, failure *error) {
    size_t before, length;
    if (!read_piece(file, piece, HISTORY, buffer, &before, &length, error)) return false;
    const uint8_t *data = buffer->bytes.data() + before;
    if (coding == PACK_CODING_AUTO) coding = auto_coding(ascii_literal_bits(data, length), length);
    const bool whole = pack_pieces(file.size) == 1;
    const dcl_piece where{buffer->bytes.data(), before, piece == 0, (uint64_t)piece * PACK_PIECE + length == file.size};
    memory_input in{data, length};
    out->coding = coding;
    out->bytes.clear();
    out->bytes.reserve(length / 2 + 64);
    const dcl_out_fn fns[2] = {append_bytes, append_bytes};
    void *const ctxs[2] = {&out->bytes, &out->bytes};
    uint64_t bits[2] = {0, 0};
    dcl_encode_result r = dcl_implode_piece(read_memory, &in, fns, ctxs, coding, settings.dict,
                                            dcl_level(settings.level), where, bits);
    if (r != DCL_ENC_OK) {
        *error = refused("encoder failed on " + file.path + ": " + dcl_encode_result_words(r));
        return false;
    }
    out->bits = bits[coding];
    if (whole && out->bytes.size() < PACK_MIN_ENTRY) out->bytes.resize(PACK_MIN_ENTRY, 0);
    return true;
}
