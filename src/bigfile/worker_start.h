// Workers that have what they need before they count as started. They are
// started one at a time while the memory the run needs beside them can
// still be had, so that under a tight limit on address space the workers
// that fit run, the others are never started, and with none the caller's
// thread does the work alone: the output is the same either way.
#pragma once
#include <cstddef>
#include <thread>
#include <vector>

// A worker's stack. The decode pool's workers hold their source's two
// 64 KB buffers on it; nothing recurses.
constexpr size_t WORKER_STACK = 512u << 10;

// Sets the stack and the allocator's arenas of every thread started later
// (host_bound_thread_memory); call at the start of main.
void workers_bound_memory();

// What the run needs beside the workers: `base` for the rest of the run on
// the caller's thread, `each` for every worker started beside what it takes
// itself (its share of the work in flight).
struct worker_needs {
    size_t base;
    size_t each;
};

// Starts up to `want` threads of run(ctx, i), i from 0. Before worker i
// starts, take(ctx, i) (when given) takes what it needs on its behalf,
// false when that cannot be had; the thread then takes its stack. Worker i
// is started only when both are had, the rest not at all. While they start
// the memory `needs` says is held, and it is given back to the run once
// they have. Returns how many started (they are in *workers).
unsigned start_workers(std::vector<std::thread> *workers, unsigned want, worker_needs needs,
                       bool (*take)(void *ctx, unsigned i), void (*run)(void *ctx, unsigned i), void *ctx);
