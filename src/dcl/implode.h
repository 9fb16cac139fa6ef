// The encoder of the compressed entry format: a streaming compressor with
// bounded memory, both literal codings and the three dictionary sizes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dcl/format.h"

// Input: fills buf with up to n bytes, returns how many (0 at the end).
typedef size_t (*dcl_in_fn)(void *ctx, uint8_t *buf, size_t n);
// Output: takes n bytes; returns false when they could not be stored, which
// stops the encoder.
typedef bool (*dcl_out_fn)(void *ctx, const uint8_t *buf, size_t n);

enum dcl_encode_result {
    DCL_ENC_OK = 0,
    DCL_ENC_BAD_PARAM = 1,  // coding, dictionary size or level out of range
    DCL_ENC_OUTPUT = 2,     // the output callback refused bytes
};

// What a result means, for a message.
const char *dcl_encode_result_words(dcl_encode_result result);

// Compresses everything in_fn delivers. dict_size is 1024, 2048 or 4096.
// The output is the complete stream: header, tokens, end code, last byte.
dcl_encode_result dcl_implode(dcl_in_fn in_fn, void *in_ctx, dcl_out_fn out_fn, void *out_ctx,
                              dcl_coding coding, unsigned dict_size, dcl_level level);

// Both literal codings from one parse: out_fn[c] (when not null) receives
// the complete stream in coding c. The tokens are the same whichever
// outputs are given, so a stream measured in both codings can be written
// again in one of them alone, to the same bytes.
dcl_encode_result dcl_implode_both(dcl_in_fn in_fn, void *in_ctx, const dcl_out_fn out_fn[2],
                                   void *const out_ctx[2], unsigned dict_size, dcl_level level);

// One piece of a stream cut into pieces that are compressed apart (at once)
// and joined bit to bit: the first carries the header, the last the end
// code, and each finds matches in the input before it as if the stream
// were one.
struct dcl_piece {
    const uint8_t *before; // the input just before the piece (up to 4096 bytes)
    size_t before_len;
    bool first, last;
};

// Compresses the piece that in_fn delivers; coding < 0 for both codings as
// dcl_implode_both does. bits[c] gets the length in bits of the piece's
// stream in coding c; its last byte is padded with zeros.
dcl_encode_result dcl_implode_piece(dcl_in_fn in_fn, void *in_ctx, const dcl_out_fn out_fn[2],
                                    void *const out_ctx[2], int coding, unsigned dict_size,
                                    dcl_level level, const dcl_piece &piece, uint64_t bits[2]);

// Appends a piece's stream of `piece_bits` bits to a stream of *bits bits.
void dcl_join_bits(std::vector<uint8_t> *stream, uint64_t *bits, const uint8_t *piece, uint64_t piece_bits);

// Convenience for data already in memory; empty when the settings are out
// of range.
std::vector<uint8_t> dcl_implode_vector(const uint8_t *data, size_t size, dcl_coding coding,
                                        unsigned dict_size, dcl_level level);
