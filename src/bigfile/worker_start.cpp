#include "bigfile/worker_start.h"

#include <new>
#include <system_error>
#include <utility>

#include "host/process.h"

void workers_bound_memory() { host_bound_thread_memory(WORKER_STACK); }

// Memory held while the workers start, taken from the system beside the
// allocator's heap so that giving it back leaves no hole in the heap.
struct held_memory {
    std::vector<std::pair<void *, size_t>> blocks;
    ~held_memory() {
        for (const auto &b : blocks) host_give_back_memory(b.first, b.second);
    }
};

static bool hold(held_memory *held, size_t size) {
    void *block = host_take_memory(size);
    if (!block) return false;
    held->blocks.emplace_back(block, size);  // room reserved: no throw
    return true;
}

// The thread with its stack, mapped as it is made: false when there is
// none to be had.
static bool start_one(std::vector<std::thread> *workers, void (*run)(void *, unsigned), void *ctx, unsigned i) {
    try {
        workers->emplace_back(run, ctx, i);  // room reserved: only the thread can fail
        return true;
    } catch (const std::system_error &) {  // no stack to be had
        return false;
    } catch (const std::bad_alloc &) {  // nor the thread's state
        return false;
    }
}

unsigned start_workers(std::vector<std::thread> *workers, unsigned want, worker_needs needs,
                       bool (*take)(void *, unsigned), void (*run)(void *, unsigned), void *ctx) {
    held_memory held;
    try {
        held.blocks.reserve(want + 1);
        workers->reserve(want);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    if (!hold(&held, needs.base)) return 0;
    for (unsigned i = 0; i < want; ++i)
        if (!hold(&held, needs.each) || (take && !take(ctx, i)) || !start_one(workers, run, ctx, i)) break;
    return (unsigned)workers->size();
}
