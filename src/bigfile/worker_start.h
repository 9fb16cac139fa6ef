// Workers that take what they need before they count as started. They are
// started one at a time while the memory the run needs beside them can
// still be had, so that under a tight limit on address space the workers
// that fit run, the others are never started, and with none the caller's
// thread does the work alone: the output is the same either way.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

// A worker's stack. The decode pool's workers hold their source's two
// 64 KB buffers on it; nothing recurses.
constexpr size_t WORKER_STACK = 512u << 10;

// Sets the stack and the allocator's arenas of every thread started later
// (host_bound_thread_memory); call at the start of main.
void workers_bound_memory();

// What a starting worker tells its starter.
struct worker_gate {
    std::mutex lock;
    std::condition_variable told;
    bool answered = false;
    bool ready = false;
};

// Called once by each worker as it starts: `ready` once it holds what it
// needs, else it returns at once after telling.
void worker_ready(worker_gate *gate, bool ready);

// What the run needs beside the workers: `base` for the rest of the run on
// the caller's thread, `each` for every worker started beside what it takes
// itself (its share of the work in flight).
struct worker_needs {
    size_t base;
    size_t each;
};

// Starts up to `want` threads of run(ctx), each of which calls
// worker_ready(gate) before the next is started; while they start the
// memory `needs` says is held, and it is given back to the run once they
// have. Returns how many started (they are in *workers).
unsigned start_workers(std::vector<std::thread> *workers, unsigned want, worker_needs needs, void (*run)(void *),
                       void *ctx, worker_gate *gate);
