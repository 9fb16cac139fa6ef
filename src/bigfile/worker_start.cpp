#include "bigfile/worker_start.h"

#include <new>
#include <system_error>
#include <utility>

#include "host/process.h"

void workers_bound_memory() { host_bound_thread_memory(WORKER_STACK); }

void worker_ready(worker_gate *gate, bool ready) {
    std::lock_guard<std::mutex> hold(gate->lock);
    gate->ready = ready;
    gate->answered = true;
    gate->told.notify_one();
}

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

// One more worker, with what it takes: false when it could not start.
static bool start_one(std::vector<std::thread> *workers, void (*run)(void *), void *ctx, worker_gate *gate) {
    {
        std::lock_guard<std::mutex> hold(gate->lock);
        gate->answered = false;
    }
    try {
        workers->emplace_back(run, ctx);  // room reserved: only the thread can fail
    } catch (const std::system_error &) {  // no stack to be had
        return false;
    } catch (const std::bad_alloc &) {  // nor the thread's state
        return false;
    }
    std::unique_lock<std::mutex> wait(gate->lock);
    gate->told.wait(wait, [gate] { return gate->answered; });
    if (gate->ready) return true;
    wait.unlock();
    workers->back().join();
    workers->pop_back();
    return false;
}

unsigned start_workers(std::vector<std::thread> *workers, unsigned want, worker_needs needs, void (*run)(void *),
                       void *ctx, worker_gate *gate) {
    held_memory held;
    try {
        held.blocks.reserve(want + 1);
        workers->reserve(want);
    } catch (const std::bad_alloc &) {
        return 0;
    }
    if (!hold(&held, needs.base)) return 0;
    for (unsigned i = 0; i < want; ++i)
        if (!hold(&held, needs.each) || !start_one(workers, run, ctx, gate)) break;
    return (unsigned)workers->size();
}
