// The byte source (set/byte_source.h) over a set's big files on the host:
// one after another through a buffered stream, as a walk over the set
// reads them, or at offsets, as each decoding thread reads an entry's data
// through a source of its own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "set/byte_source.h"

struct dos_tree;
struct host_dir;
struct host_file;
struct host_reader;

// A big file found on the host (see set_find).
struct set_big_file {
    std::string display;  // for messages
    std::string name;     // spelling found on disk, in the set's directory
    uint64_t size;
    uint64_t before;  // the sizes of the big files before it
    uint64_t device, inode;
    uint64_t modified;  // when its data was last written (host_facts)
};

struct big_file_source {
    // The big files, given one of two ways: by their DOS paths, opened as
    // they are named then (the unpacker's), or as found, each reached by its
    // name in the set's directory, held, and read only while it is the file
    // found.
    std::vector<std::string> dos_names;
    const std::vector<set_big_file> *found = nullptr;
    const host_dir *directory = nullptr;  // with `found`
    // The tree the streams are opened through (dos_tree.h).
    dos_tree *tree = nullptr;
    bool at_offsets = false;  // only with `found`: read at offsets, no stream
    // The stream's buffer.
    char *buffer = nullptr;
    size_t buffer_size = 0;
    // Told of each stream opened, with the host path that was opened.
    void (*opened)(void *ctx, host_file *stream, const std::string &host_path) = nullptr;
    void *opened_ctx = nullptr;

    // The big file read.
    int index = -1;
    host_file *stream = nullptr;
    host_reader *reader = nullptr;  // at offsets: held while the same one is read
    uint64_t offset = 0;            // at offsets: of the next byte
    bool read_failed = false;
    bool buffer_refused = false;    // the last open failed at the stream's buffer
    int error = 0;                  // errno of the last open or read that failed
};

// The source that reads through `files`, which outlives it.
byte_source big_file_source_of(big_file_source *files);
