#include "bigfile/mount/mount_read.h"

#include <algorithm>
#include <cstring>

#include "bigfile/report.h"

void mount_reader_setup(mount_reader *reader, const set_reader *set, const mount_tree *tree, uint64_t limit) {
    reader->set = set;
    reader->tree = tree;
    reader->limit = limit;
    reader->decoding.reset(new std::mutex[tree->nodes.size()]);
}

void mount_reader_close(mount_reader *reader) {
    for (auto &source : reader->idle) entry_source_close(source.get());
    reader->idle.clear();
    reader->recent.clear();
    reader->blocks.clear();
    reader->held = 0;
}

static uint64_t block_key(int node, uint64_t block) { return (uint64_t)node << 32 | block; }

static entry_source *take_source(mount_reader *reader) {
    {
        std::lock_guard<std::mutex> hold(reader->sources_lock);
        if (!reader->idle.empty()) {
            entry_source *source = reader->idle.back().release();
            reader->idle.pop_back();
            return source;
        }
    }
    entry_source *source = new entry_source;
    entry_source_setup(source, reader->set);
    return source;
}

static void give_back(mount_reader *reader, entry_source *source) {
    std::lock_guard<std::mutex> hold(reader->sources_lock);
    reader->idle.emplace_back(source);
}

// Copies what the cache holds of [from, to) of the file from `from` on, up
// to the first block it lacks: the bytes copied.
static uint64_t copy_held(mount_reader *reader, int node, uint64_t from, uint64_t to, char *out) {
    std::lock_guard<std::mutex> hold(reader->lock);
    uint64_t at = from;
    while (at < to) {
        uint64_t block = at / MOUNT_BLOCK;
        auto it = reader->blocks.find(block_key(node, block));
        if (it == reader->blocks.end()) break;
        reader->recent.splice(reader->recent.begin(), reader->recent, it->second);
        const std::string &bytes = it->second->bytes;
        uint64_t in_block = at - block * MOUNT_BLOCK;
        if (in_block >= bytes.size()) break;
        uint64_t n = std::min<uint64_t>(to - at, bytes.size() - in_block);
        memcpy(out + (at - from), bytes.data() + in_block, n);
        at += n;
    }
    return at - from;
}

static void keep_block(mount_reader *reader, uint64_t key, std::string bytes) {
    std::lock_guard<std::mutex> hold(reader->lock);
    if (bytes.size() > reader->limit || reader->blocks.count(key)) return;
    while (reader->held + bytes.size() > reader->limit) {
        reader->held -= reader->recent.back().bytes.size();
        reader->blocks.erase(reader->recent.back().key);
        reader->recent.pop_back();
    }
    reader->held += bytes.size();
    reader->recent.push_front(mount_block{key, std::move(bytes)});
    reader->blocks[key] = reader->recent.begin();
}

// One decoding of a file from its start: the bytes wanted go to `out`, and
// the blocks from `keep_from` (a block's start) up to `keep_to` to the
// cache.
struct mount_pass {
    mount_reader *reader;
    int node;
    uint64_t size;
    uint64_t at = 0;  // bytes decoded so far
    uint64_t want_from, want_to;
    char *out;
    uint64_t keep_from, keep_to;
    std::string block;  // of the block being gathered
};

static bool take_decoded(void *ctx, const char *data, size_t n) {
    mount_pass *p = static_cast<mount_pass *>(ctx);
    uint64_t start = p->at, end = std::min(p->size, start + n);
    p->at = start + n;
    uint64_t from = std::max(start, p->want_from), to = std::min(end, p->want_to);
    if (from < to) memcpy(p->out + (from - p->want_from), data + (from - start), to - from);
    from = std::max(start, p->keep_from);
    to = std::min(end, p->keep_to);
    // The blocks are gathered one after another from keep_from, a block's
    // start: each is kept once whole, wherever the decoder's pieces cut.
    for (uint64_t at = from; at < to;) {
        uint64_t block_start = at / MOUNT_BLOCK * MOUNT_BLOCK;
        uint64_t block_end = std::min(block_start + MOUNT_BLOCK, p->size);
        uint64_t part = std::min(to, block_end) - at;
        p->block.append(data + (at - start), part);
        at += part;
        if (at == block_end) {
            keep_block(p->reader, block_key(p->node, block_start / MOUNT_BLOCK), std::move(p->block));
            p->block = std::string();
        }
    }
    return true;
}

long long mount_read(mount_reader *reader, int node, uint64_t offset, size_t size, char *out, std::string *why) {
    const mount_node &file = reader->tree->nodes[(size_t)node];
    if (!file.fault.empty()) {
        *why = file.fault;
        return -1;
    }
    if (offset >= file.size) return 0;
    uint64_t end = offset + std::min<uint64_t>(size, file.size - offset);
    uint64_t done = copy_held(reader, node, offset, end, out);
    if (offset + done == end) return (long long)(end - offset);

    std::lock_guard<std::mutex> one_at_a_time(reader->decoding[(size_t)node]);
    // Another reader may have decoded it meanwhile.
    done += copy_held(reader, node, offset + done, end, out + done);
    if (offset + done == end) return (long long)(end - offset);
    mount_pass pass;
    pass.reader = reader;
    pass.node = node;
    pass.size = file.size;
    pass.want_from = offset + done;
    pass.want_to = end;
    pass.out = out + done;
    pass.keep_from = pass.want_from / MOUNT_BLOCK * MOUNT_BLOCK;
    // As much of the file as half the cache holds, in whole blocks, so that
    // what is read next is there.
    uint64_t kept = std::max<uint64_t>(reader->limit / 2 / MOUNT_BLOCK, 1) * MOUNT_BLOCK;
    pass.keep_to = std::min(file.size, std::max(end, pass.keep_from + kept));
    entry_source *source = take_source(reader);
    entry_read_result read;
    entry_outcome outcome = decode_entry_start_at(source, file.at, pass.keep_to, take_decoded, &pass, &read);
    give_back(reader, source);
    if (pass.at >= end) return (long long)(end - offset);
    *why = entry_read_failure(reader->set, read);
    if (why->empty()) *why = decoder_failure(outcome);
    if (why->empty()) *why = "it decodes to " + count_of(pass.at, "byte", "bytes") + " now, not " + std::to_string(file.size);
    return -1;
}
