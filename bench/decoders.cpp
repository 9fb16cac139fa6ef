/*
 * Ties each decoder number to its name, the codings it reads and the call that runs it, so the
 * benchmarks can loop over numbers alone.
 */
#include "decoders.h"

#include <cstring>

#include "ours.h"
#include "reference.h"

// Indexed by the enum, so the order must match it.
const char *const decoder_names[DEC_COUNT] = {"ours", "storm", "dynamite"};

int decoder_by_name(const char *name) {
    for (int d = 0; d < DEC_COUNT; ++d)
        if (strcmp(name, decoder_names[d]) == 0) return d;
    return -1;
}

bool decoder_handles(int decoder, int coding) {
    // dynamite answers "not implemented" for the ASCII coding.
    return decoder != DEC_DYNAMITE || coding == 0;
}

int run_decoder(int decoder, const uint8_t *in, size_t n, uint8_t *out, size_t cap,
                size_t *out_len) {
    switch (decoder) {
    case DEC_OURS: return ours_explode(in, n, out, cap, out_len);
    case DEC_STORM: return storm_explode(in, n, out, cap, out_len);
    // Takes DEC_DYNAMITE and any other number, so a -1 from decoder_by_name must be caught
    // earlier.
    default: return dynamite_explode_buffer(in, n, out, cap, out_len);
    }
}
