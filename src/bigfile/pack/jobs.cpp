#include "bigfile/pack/jobs.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "bigfile/pack/join.h"
#include "bigfile/worker_start.h"
#include "host/process.h"

// Compressed bytes finished and not yet taken, per worker: past it the
// workers wait, so memory stays bounded when a slow unit holds up the rest.
constexpr uint64_t QUEUED_PER_JOB = 1u << 20;
// Units ahead of the one the taker waits for, per worker.
constexpr size_t AHEAD_PER_JOB = 256;
// A worker takes small whole files in batches, up to these many and bytes,
// and hands them on at once: a tree of tiny files, one at a time, spent
// more CPU on waking the threads (two a file) than on compressing.
constexpr size_t BATCH_UNITS = 64;
constexpr uint64_t BATCH_BYTES = 64u << 10;

struct job_slot {
    bool done = false;
    bool ok = false;
    piece_stream stream;
    failure error;
};

// What a worker needs, taken for it before it starts: its reading buffer,
// and the memory its units use, which it writes once started, beside the
// others.
struct worker_memory {
    pack_buffer buffer;
    std::unique_ptr<uint8_t[]> units;
};

// The scans of a file of several pieces, which its pieces wait for under
// --auto.
struct file_scan {
    uint32_t left = 0;
    uint64_t ascii_bits = 0;
};

struct job_pool {
    const pack_tree *tree;
    const pack_settings *settings;
    std::vector<pack_unit> units;
    unsigned jobs;
    std::mutex lock;
    // Workers wait for room (to start, for the window to move, for a file's
    // scans); the taker for the unit it is to take next.
    std::condition_variable room, ready;
    unsigned waiting_workers = 0;
    size_t taker_waits = SIZE_MAX;  // the unit the taker sleeps on, or none
    std::vector<worker_memory> memory;  // by worker
    bool running = false;   // set once every worker that could start has
    size_t next_unit = 0;   // the next a worker takes
    size_t next_taken = 0;  // the one the taker waits for
    uint64_t queued = 0;    // held bytes of units done, not taken
    bool stop = false;
    std::vector<job_slot> slots;   // by unit index modulo their count
    std::vector<file_scan> scans;  // by file index, under --auto
};

// The same few blocks are allocated for every unit (the reading buffer, the
// encoder's state, its output). Kept once freed, rather than handed back to
// the system and faulted in again for the next unit: each fault and each
// return stops every thread's CPU to flush its address cache.
static void keep_freed_memory() { host_keep_freed_memory(); }

// Written once as a worker starts, as much memory as its units will use
// (the encoder's state, the reading buffer, the output): kept once freed,
// it is in the heap already faulted in, so no unit's first write to a page
// stops for a fault.
constexpr size_t WORKER_MEMORY = 2u << 20;

static bool take_worker_memory(void *ctx, unsigned i) {
    worker_memory *m = &static_cast<job_pool *>(ctx)->memory[i];
    try {
        pack_buffer_take(&m->buffer);
        m->units.reset(new uint8_t[WORKER_MEMORY]);
        return true;
    } catch (const std::bad_alloc &) {
        *m = worker_memory{};
        return false;
    }
}

static void touch_worker_memory(worker_memory *m) {
    volatile uint8_t *page = m->units.get();  // writes the compiler keeps
    for (size_t i = 0; i < WORKER_MEMORY; i += 4096) page[i] = 1;
    m->units.reset();
}

static bool may_start(const job_pool *p) {
    if (p->stop) return true;
    if (!p->running) return false;
    if (p->next_unit >= p->units.size()) return true;
    // The unit the taker waits for always goes ahead, or nothing would move.
    if (p->next_unit == p->next_taken) return true;
    return p->next_unit < p->next_taken + p->slots.size() && p->queued < QUEUED_PER_JOB * p->jobs;
}

// Does one unit: a scan, or a piece in the coding its file takes.
static bool do_unit(const pack_tree &tree, const pack_settings &settings, const pack_unit &u, int coding,
                    pack_buffer *buffer, uint64_t *ascii_bits, job_slot *done) {
    const pack_file &file = tree.files[u.file];
    if (u.scan) return scan_piece(file, u.piece, buffer, ascii_bits, &done->error);
    return encode_piece(file, settings, coding, u.piece, buffer, &done->stream, &done->error);
}

// The units a worker takes at once from next_unit: small whole files, as
// many as keep every worker busy to the end, within the window.
static size_t batch_size(const job_pool *p) {
    size_t first = p->next_unit;
    const pack_unit &u = p->units[first];
    if (u.scan || u.pieces != 1) return 1;
    size_t end = std::min(p->units.size(), p->next_taken + p->slots.size());
    size_t most = std::min(BATCH_UNITS, std::max<size_t>(1, (p->units.size() - first) / (2 * p->jobs)));
    uint64_t bytes = p->tree->files[u.file].size;
    size_t n = 1;
    for (; n < most && first + n < end; ++n) {
        const pack_unit &next = p->units[first + n];
        if (next.scan || next.pieces != 1) break;
        bytes += p->tree->files[next.file].size;
        if (bytes > BATCH_BYTES) break;
    }
    return n;
}

template <class Ready>
static void wait_for_room(job_pool *p, std::unique_lock<std::mutex> &hold, Ready ready) {
    if (ready()) return;
    ++p->waiting_workers;
    p->room.wait(hold, ready);
    --p->waiting_workers;
}

static void work(void *ctx, unsigned i) {
    job_pool *p = static_cast<job_pool *>(ctx);
    // Its own from now on: the vector does not grow while workers run.
    worker_memory &memory = p->memory[i];
    touch_worker_memory(&memory);
    pack_buffer &buffer = memory.buffer;
    std::vector<job_slot> batch;
    for (;;) {
        size_t first, count;
        int coding = p->settings->coding;
        {
            std::unique_lock<std::mutex> hold(p->lock);
            wait_for_room(p, hold, [p] { return may_start(p); });
            if (p->stop || p->next_unit >= p->units.size()) return;
            first = p->next_unit;
            count = batch_size(p);
            p->next_unit += count;
            const pack_unit &u = p->units[first];
            if (!u.scan && coding == PACK_CODING_AUTO && u.pieces > 1) {
                // Its scans were all taken before it, so they come to an end.
                const file_scan *s = &p->scans[u.file];
                wait_for_room(p, hold, [p, s] { return p->stop || s->left == 0; });
                if (p->stop) return;
                coding = auto_coding(s->ascii_bits, p->tree->files[u.file].size);
            }
        }
        batch.assign(count, job_slot{});
        uint64_t ascii_bits = 0, held = 0;
        for (size_t k = 0; k < count; ++k) {
            job_slot &done = batch[k];
            done.ok = do_unit(*p->tree, *p->settings, p->units[first + k], coding, &buffer, &ascii_bits, &done);
            done.done = true;
            held += done.stream.bytes.size();
            if (!done.ok) {
                // The taker stops at this one: what follows is never taken.
                for (size_t rest = k + 1; rest < count; ++rest) batch[rest] = job_slot{true, false, {}, done.error};
                break;
            }
        }
        std::lock_guard<std::mutex> hold(p->lock);
        const pack_unit &u = p->units[first];
        bool scans_done = false;
        if (u.scan) {
            p->scans[u.file].ascii_bits += ascii_bits;
            scans_done = --p->scans[u.file].left == 0;
        }
        p->queued += held;
        for (size_t k = 0; k < count; ++k) p->slots[(first + k) % p->slots.size()] = std::move(batch[k]);
        if (p->taker_waits >= first && p->taker_waits < first + count) p->ready.notify_one();
        if (scans_done && p->waiting_workers > 0) p->room.notify_all();
    }
}

// One thread: the units in turn, a file's scans summed as they come.
static bool encode_alone(const pack_tree &tree, const pack_settings &settings, const std::vector<pack_unit> &units,
                         pack_take_fn take, void *take_ctx, failure *error) {
    pack_buffer buffer;
    uint64_t ascii_bits = 0;
    for (const pack_unit &u : units) {
        int coding = settings.coding;
        if (!u.scan && coding == PACK_CODING_AUTO && u.pieces > 1)
            coding = auto_coding(ascii_bits, tree.files[u.file].size);
        if (u.scan && u.piece == 0) ascii_bits = 0;
        job_slot done;
        uint64_t bits = 0;
        if (!do_unit(tree, settings, u, coding, &buffer, &bits, &done)) {
            *error = done.error;
            return false;
        }
        ascii_bits += bits;
        if (!u.scan && !take(take_ctx, u, &done.stream)) return false;
    }
    return true;
}

bool encode_in_order(const pack_tree &tree, const pack_settings &settings, unsigned jobs, pack_take_fn take,
                     void *take_ctx, failure *error) {
    job_pool pool;
    pool.tree = &tree;
    pool.settings = &settings;
    pool.units = pack_units(tree, settings);
    keep_freed_memory();
    if (jobs <= 1 || pool.units.size() <= 1) return encode_alone(tree, settings, pool.units, take, take_ctx, error);
    // Beside the workers: the entry held until its length is known, and
    // the writer; for each worker its units' memory and its share of what
    // waits to be taken.
    const worker_needs needs{PACK_HOLD + WORKER_MEMORY, WORKER_MEMORY + QUEUED_PER_JOB};
    std::vector<std::thread> workers;
    pool.memory.resize(jobs);
    pool.jobs = start_workers(&workers, jobs, needs, take_worker_memory, work, &pool);
    if (pool.jobs == 0) return encode_alone(tree, settings, pool.units, take, take_ctx, error);
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        pool.slots.resize(AHEAD_PER_JOB * pool.jobs);
        if (settings.coding == PACK_CODING_AUTO) {
            pool.scans.resize(tree.files.size());
            for (const pack_unit &u : pool.units)
                if (u.scan) ++pool.scans[u.file].left;
        }
        pool.running = true;
        pool.room.notify_all();
    }
    // The taker takes every unit that is done in a row at once, and wakes
    // the workers only when one waits for the window to move.
    bool ok = true;
    std::vector<job_slot> got;
    for (size_t i = 0; i < pool.units.size() && ok;) {
        got.clear();
        {
            std::unique_lock<std::mutex> hold(pool.lock);
            job_slot *s = &pool.slots[i % pool.slots.size()];
            if (!s->done) {
                pool.taker_waits = i;
                pool.ready.wait(hold, [s] { return s->done; });
                pool.taker_waits = SIZE_MAX;
            }
            for (size_t k = i; k < pool.units.size() && k < i + pool.slots.size(); ++k) {
                job_slot *next = &pool.slots[k % pool.slots.size()];
                if (!next->done) break;
                got.push_back(std::move(*next));
                *next = job_slot{};
            }
        }
        uint64_t held = 0;
        for (job_slot &slot : got) {
            held += slot.stream.bytes.size();
            if (!ok) continue;
            if (!slot.ok) {
                *error = slot.error;
                ok = false;
            } else if (!pool.units[i].scan) {
                ok = take(take_ctx, pool.units[i], &slot.stream);
            }
            if (ok) ++i;
        }
        std::lock_guard<std::mutex> hold(pool.lock);
        pool.queued -= held;
        pool.next_taken = i;
        if (!ok) pool.stop = true;
        if (pool.waiting_workers > 0 || pool.stop) pool.room.notify_all();
    }
    for (std::thread &t : workers) t.join();
    return ok;
}
