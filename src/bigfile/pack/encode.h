// One file's entry data, compressed by our encoder in pieces.
//
// A file is cut into pieces of PACK_PIECE bytes (the last one shorter),
// each compressed apart with the 4096 bytes before it as history and the
// pieces' streams joined bit to bit into the entry, so that a large file
// is shared among the workers. Where the cuts fall depends on the file's
// size alone, so the set is the same however many workers there are; a
// file of one piece is compressed as a whole stream.
//
// --auto takes the literal coding that the file's bytes, costed as
// literals of either coding, come out cheaper in: a pass over the bytes
// instead of a second compression (on real files it picks the smaller
// stream but for a few thousandths of a percent). A file of one piece is
// costed by the worker that compresses it; a larger one is first costed
// piece by piece (scan units), then compressed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dcl/format.h"
#include "bigfile/pack/walk.h"

constexpr int PACK_CODING_AUTO = -1;

// Large enough that what the cuts cost is next to nothing (on the
// benchmarks' corpus, 60 bytes in a set of 15.7 MB), small enough that a
// file of a megabyte keeps four workers busy and that the last piece of a
// run does not keep the others waiting long.
constexpr uint64_t PACK_PIECE = 256u << 10;

struct pack_settings {
    int coding;      // DCL_CODING_BINARY, DCL_CODING_ASCII or PACK_CODING_AUTO
    unsigned dict;   // 1024, 2048 or 4096
    int level;       // DCL_LEVEL_*
};

// The pieces of a file of `size` bytes; an empty file has one.
uint32_t pack_pieces(uint64_t size);

// One step of the work, in the order the set needs them: for each file
// its scan units (--auto on a file of several pieces), then its pieces.
struct pack_unit {
    size_t file;      // index in the tree
    uint32_t piece;
    uint32_t pieces;  // of the file
    bool scan;
};

// The units of the whole tree.
std::vector<pack_unit> pack_units(const pack_tree &tree, const pack_settings &settings);

// A worker's reading buffer, kept from unit to unit.
struct pack_buffer {
    std::vector<uint8_t> bytes;
};
// Makes the buffer as large as any piece needs, at once (it may throw
// std::bad_alloc).
void pack_buffer_take(pack_buffer *buffer);

// Costs a piece's bytes as ASCII literals (in bits, flag bits included);
// false with *error when the file cannot be read as the walk saw it.
bool scan_piece(const pack_file &file, uint32_t piece, pack_buffer *buffer, uint64_t *ascii_bits,
                failure *error);

// The coding --auto takes for a file of `size` bytes whose bytes cost
// `ascii_bits` as ASCII literals (each costs 9 as a binary literal).
int auto_coding(uint64_t ascii_bits, uint64_t size);

// A piece's stream: its bits, the last byte padded with zeros. A file of
// one piece is the whole entry, padded to PACK_MIN_ENTRY bytes.
struct piece_stream {
    int coding;
    std::vector<uint8_t> bytes;
    uint64_t bits;
};

// Compresses a piece in `coding` (PACK_CODING_AUTO only for a file of one
// piece); false with *error when the file cannot be read as the walk saw
// it.
bool encode_piece(const pack_file &file, const pack_settings &settings, int coding, uint32_t piece,
                  pack_buffer *buffer, piece_stream *out, failure *error);

// The decoders refuse a stream whose first read gives 4 bytes or fewer, and
// an empty file compresses to 4; padding bytes after the end code change
// nothing.
constexpr uint64_t PACK_MIN_ENTRY = DCL_SHORTEST_READ;
