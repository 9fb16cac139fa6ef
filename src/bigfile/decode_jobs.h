// Entries' data read whole by the walk and decoded by a fixed pool of
// workers, handed back in the order they were added, so that what a command
// reports is the same whatever the number of workers. Entries go to the
// workers in batches, so that small ones do not cost a handoff each.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "bigfile/entry_decode.h"

// Compressed bytes held at most, all entries together; an entry larger than
// this is decoded by the walk itself.
constexpr uint64_t DECODE_HELD_BYTES = 4u << 20;
// A batch goes to the workers once it holds this many bytes or entries.
constexpr size_t DECODE_BATCH_BYTES = 256u << 10;
constexpr size_t DECODE_BATCH_ENTRIES = 64;
// Decoded bytes the workers keep at most, all entries together, when the
// output is kept; an entry that does not fit is decoded again at its turn.
constexpr uint64_t DECODE_OUTPUT_BYTES = 8u << 20;
// Batches waiting at most, per worker.
constexpr size_t DECODE_BATCHES_PER_JOB = 4;

struct decode_batch {
    std::vector<char> data;             // the entries' bytes one after another
    std::vector<size_t> ends;           // where each entry's bytes end
    std::vector<bool> known;            // an outcome given when added
    std::vector<entry_outcome> outcomes;
    std::vector<std::vector<char>> outputs;  // when kept
    std::vector<bool> fitted;                // the whole output was kept
    size_t taken = 0;
    bool started = false;
    bool done = false;
};

struct decode_pool {
    std::mutex lock;
    std::condition_variable work_added;  // the workers wait on it
    std::condition_variable front_done;  // the walk waits on it
    std::deque<decode_batch> batches;    // handed over, in order; references stay valid
    decode_batch open;                   // being filled by the walk alone
    uint64_t held = 0;                   // bytes of both
    size_t most_batches = 0;
    bool keep_output = false;
    uint64_t output_held = 0;  // under the lock
    bool closing = false;
    std::vector<std::thread> workers;
};

// Starts up to `jobs` workers; returns how many could be started. With
// `keep_output` the workers keep what they decode, within
// DECODE_OUTPUT_BYTES.
unsigned decode_pool_start(decode_pool *pool, unsigned jobs, bool keep_output = false);
// True when an entry of `size` compressed bytes may be added now.
bool decode_pool_has_room(decode_pool *pool, uint64_t size);
// Adds an entry for the workers, or one whose outcome is known already.
void decode_pool_add(decode_pool *pool, const std::vector<char> &data);
void decode_pool_add_done(decode_pool *pool, const entry_outcome &outcome);
// Hands what was added to the workers now.
void decode_pool_flush(decode_pool *pool);
// Takes the oldest entry's outcome when it is decoded; false when it is not
// (or there is none). When the output is kept, *output is it and *fitted
// says whether all of it was (else it is empty).
bool decode_pool_take(decode_pool *pool, entry_outcome *outcome, std::vector<char> *output = nullptr,
                      bool *fitted = nullptr);
// Waits until the oldest entry is decoded, or there is none.
void decode_pool_wait(decode_pool *pool);
bool decode_pool_empty(decode_pool *pool);
// Ends the workers; whatever was not taken is dropped.
void decode_pool_stop(decode_pool *pool);
