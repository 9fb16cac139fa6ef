// Entries' jobs run by a fixed pool of workers and taken back in the order
// they were added, so that what a command reports is the same whatever the
// number of workers. The walk only finds where each entry's data lies; the
// worker reads, decodes and writes it. The jobs live in the caller's ring of
// `capacity` slots, so that what is in flight is bounded; workers take them
// a few at a time, so that small ones do not cost a handoff each. Without
// workers each job runs on the caller's thread as it is added.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <memory>
#include <thread>
#include <vector>

#include "bigfile/read/entry_decode.h"
#include "bigfile/worker_start.h"

// Runs the job in `slot` of the caller's ring, reading entry data through
// `source`, the running thread's own.
typedef void (*decode_job_fn)(void *ctx, size_t slot, entry_source *source);

// Jobs in flight at most, per worker, for up to DECODE_RING_WORKERS of them:
// enough that the others go on while one decodes a large entry at the
// front.
constexpr size_t DECODE_JOBS_PER_WORKER = 1024;
constexpr unsigned DECODE_RING_WORKERS = 16;
// Jobs a worker takes at most at once.
constexpr uint64_t DECODE_JOBS_TAKEN = 16;
// What a job in flight holds at most beside its slot's own bytes (its
// names, its open file), and what the caller's thread takes while the
// workers run: held while the workers start, so that those that start
// leave room for the rest of the run.
constexpr size_t DECODE_JOB_MEMORY = 1024;
constexpr size_t DECODE_CALLER_MEMORY = 1u << 20;

struct decode_pool {
    decode_job_fn run = nullptr;
    void *ctx = nullptr;
    const set_reader *set = nullptr;
    size_t capacity = 1;
    std::unique_ptr<entry_source> own;  // the caller's, without workers
    // Numbered from 0 in the order added. `added` and `taken` change on the
    // caller's thread alone.
    uint64_t added = 0, taken = 0;
    std::mutex lock;
    std::condition_variable work_added;  // the workers wait on it
    std::condition_variable front_done;  // the caller waits on it
    uint64_t published = 0, claimed = 0;  // under the lock
    // By slot: set by the worker that ran the job, read by the caller
    // without the lock.
    std::unique_ptr<std::atomic<bool>[]> done;
    std::atomic<bool> waiting{false};  // the caller waits for the front
    bool closing = false;
    std::vector<std::thread> workers;
};

// Starts up to `jobs` workers (none for 1), each with its own source of
// entry data on its stack: those that can start (worker_start.h). The
// caller then makes its ring of pool->capacity slots, by the workers that
// started.
void decode_pool_start(decode_pool *pool, unsigned jobs, const set_reader *set, decode_job_fn run, void *ctx);
// The slot the next job goes in, once the caller has room: false while the
// ring is full (take the oldest first).
bool decode_pool_room(const decode_pool *pool, size_t *slot);
// The job in the slot decode_pool_room gave is filled in: it may run.
void decode_pool_add(decode_pool *pool);
// True with the slot of the oldest job when it has run; `wait` waits for it
// when there is one.
bool decode_pool_front(decode_pool *pool, size_t *slot, bool wait);
// The oldest job is taken: its slot may be filled again.
void decode_pool_pop(decode_pool *pool);
// Ends the workers; jobs not run are dropped.
void decode_pool_stop(decode_pool *pool);
