// Helpers for the decoder tests: feeding a stream to the decoder through its
// callbacks in chosen chunk sizes, the reference coders, and a bit writer for
// hand-made streams.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reference_coders.h"

using Bytes = std::vector<uint8_t>;

struct Decoded {
    int result;
    Bytes out;
};

// How the read callback delivers: the first call gives at most `first`
// bytes, each later one at most `chunk` (0 = as many as asked for). With
// `random_chunks` each later call gives 1..chunk bytes, from a fixed seed.
struct Delivery {
    size_t first = 0;
    size_t chunk = 0;
    bool random_chunks = false;
};

// Runs the decoder on a work area that still holds whatever the previous run
// left there. Fails the current test if the decoder reads again after the
// end of input was reported.
Decoded explode_bytes(const Bytes &stream, Delivery how = {});

// The reference library: compress (type 0 binary, 1 ASCII) and decompress.
Bytes ref_implode(const Bytes &data, unsigned type, unsigned dict_size);
Decoded ref_explode(const Bytes &stream);
// The second reference decoder, binary mode and complete streams only.
Decoded dynamite_explode_bytes(const Bytes &stream);

Bytes from_hex(const std::string &hex);
Bytes read_file(const char *path);

// Writes tokens bit by bit, as an encoder would, and keeps the output they
// stand for (copied byte by byte, as the format defines a match).
struct StreamWriter {
    StreamWriter(unsigned mode, unsigned dict_byte);
    void bits(uint32_t value, unsigned n);
    void literal(uint8_t byte);
    void match(unsigned length, unsigned distance);
    // Flag, base-264 code and extra field value 255.
    void end();
    // Pads the last byte with `pad_bit` and returns the stream.
    Bytes finish(unsigned pad_bit = 0) const;

    unsigned mode, dict_byte;
    Bytes stream;
    uint64_t bitbuf = 0;
    unsigned bitcount = 0;
    size_t total_bits = 0;
    Bytes expected;
    // After each token: the stream bits it ends at (header excluded) and the
    // output length up to it.
    std::vector<std::pair<size_t, size_t>> token_ends;
    // The output length at the first match that reaches before the start.
    std::optional<size_t> stops_at;
};
