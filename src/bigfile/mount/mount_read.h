// Reading the files of a mounted set, on as many threads as the mount
// serves at once: each entry is decoded from its big files through the one
// entry decoder when it is first read, and its bytes are kept in blocks in
// a cache of bounded size, the least recently read going first. An entry
// larger than half the cache is decoded again from its start for each
// stretch of it that is no longer held.
#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "bigfile/mount/mount_tree.h"
#include "bigfile/read/entry_decode.h"

// The cache's unit: an entry's bytes are kept in blocks of this size (its
// last block shorter).
constexpr uint64_t MOUNT_BLOCK = 64 * 1024;
// --cache-size without the option.
constexpr uint64_t MOUNT_CACHE_DEFAULT = 64ull * 1024 * 1024;

struct mount_block {
    uint64_t key;  // the node and the block's number in it
    std::string bytes;
};

struct mount_reader {
    const set_reader *set = nullptr;
    const mount_tree *tree = nullptr;
    uint64_t limit = MOUNT_CACHE_DEFAULT;  // bytes the cache holds at most
    // The cache, under `lock`: the blocks, the last read first, and by key.
    std::mutex lock;
    std::list<mount_block> recent;
    std::unordered_map<uint64_t, std::list<mount_block>::iterator> blocks;
    uint64_t held = 0;
    // One decoding of a file at a time: a second reader of it waits, and
    // then finds what the first one kept.
    std::unique_ptr<std::mutex[]> decoding;
    // The sources of entry data that no thread uses now: each reading
    // thread takes one (entry_decode.h), made when none is left.
    std::mutex sources_lock;
    std::vector<std::unique_ptr<entry_source>> idle;
};

// The reader of `tree`'s files from `set`, both outliving it, with a cache
// of `limit` bytes.
void mount_reader_setup(mount_reader *reader, const set_reader *set, const mount_tree *tree, uint64_t limit);
void mount_reader_close(mount_reader *reader);

// Copies up to `size` bytes of file `node` from `offset` into `out`: the
// count (0 at or past its end), or -1 with *why when its entry cannot be
// decoded that far.
long long mount_read(mount_reader *reader, int node, uint64_t offset, size_t size, char *out, std::string *why);
