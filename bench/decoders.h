// The decoders the benchmark runs, by number, in the order it interleaves
// them.
#pragma once
#include <cstddef>
#include <cstdint>

enum { DEC_OURS, DEC_STORM, DEC_DYNAMITE, DEC_COUNT };

extern const char *const decoder_names[DEC_COUNT];

// Returns the decoder number for a name, or -1.
int decoder_by_name(const char *name);

// Whether the decoder reads streams of this coding (0 binary, 1 ASCII).
bool decoder_handles(int decoder, int coding);

// Decodes a complete stream into out; see ours_explode for the results.
int run_decoder(int decoder, const uint8_t *in, size_t n, uint8_t *out, size_t cap,
                size_t *out_len);
