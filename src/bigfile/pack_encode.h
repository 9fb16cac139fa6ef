// One file's entry data: compressed by our encoder, streamed from the file.
//
// The entry's length goes in front of its data, so a file is compressed to
// measure it first: once, in both codings for --auto (one parse, the
// literals written both ways). The stream is kept in memory when it is
// small (up to 4 MB held at once); a larger one is compressed again, to the
// same tokens, while it is written, so memory stays bounded whatever the
// file size.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "set/layout_writer.h"
#include "bigfile/pack_walk.h"

constexpr int PACK_CODING_AUTO = -1;

struct pack_settings {
    int coding;      // DCL_CODING_BINARY, DCL_CODING_ASCII or PACK_CODING_AUTO
    unsigned dict;   // 1024, 2048 or 4096
    int level;       // DCL_LEVEL_*
};

struct encoded_entry {
    int coding;
    uint64_t length;            // the entry's length, padding included
    std::vector<uint8_t> held;  // the whole stream, when held_whole
    bool held_whole;
};

// Told how many bytes of the file the first pass has read, for progress.
typedef void (*pack_progress_fn)(void *ctx, uint64_t bytes_of_file);

// Compresses the file to learn its entry; false with *error on a read failure.
bool encode_measure(const pack_file &file, const pack_settings &settings, pack_progress_fn progress,
                    void *progress_ctx, encoded_entry *out, std::string *error);

// Writes the entry's data through the layout writer (its fields are
// written already). False with *error, or with *layout set when the
// writer failed.
bool encode_write(layout_writer *writer, const pack_file &file, const pack_settings &settings,
                  const encoded_entry &entry, layout_write_result *layout, std::string *error);

// The decoders refuse a stream whose first read gives 4 bytes or fewer, and
// an empty file compresses to 4; padding bytes after the end code change
// nothing.
constexpr uint64_t PACK_MIN_ENTRY = 5;
