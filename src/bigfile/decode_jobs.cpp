#include "bigfile/decode_jobs.h"

#include "host/stop_signals.h"

#include <system_error>

static void work(decode_pool *p, unsigned worker) {
    // The stop signals go to the caller's thread, whose handler deletes
    // every temporary on its way: a worker taking one would cut in while
    // it creates one.
    host_block_stop_signals();
    for (;;) {
        uint64_t first, end;
        {
            std::unique_lock<std::mutex> hold(p->lock);
            p->work_added.wait(hold, [p] { return p->closing || p->claimed < p->published; });
            if (p->closing) return;
            // A share of what waits, so that every worker has some.
            const uint64_t n = p->workers.size();
            uint64_t share = (p->published - p->claimed) / (2 * n);
            share = share < 1 ? 1 : share > DECODE_JOBS_TAKEN ? DECODE_JOBS_TAKEN : share;
            first = p->claimed;
            end = first + share;
            p->claimed = end;
        }
        for (uint64_t j = first; j < end; ++j) p->run(p->ctx, (size_t)(j % p->capacity), worker);
        std::lock_guard<std::mutex> hold(p->lock);
        for (uint64_t j = first; j < end; ++j) p->done[(size_t)(j % p->capacity)] = 1;
        if (p->waiting) p->front_done.notify_one();
    }
}

size_t decode_pool_start(decode_pool *p, unsigned jobs, decode_job_fn run, void *ctx) {
    p->run = run;
    p->ctx = ctx;
    unsigned want = jobs > 1 ? jobs : 0;
    p->workers.reserve(want);
    // Under a tight limit on address space not every stack can be had:
    // those that can do the work.
    {
        // The workers read the count of workers once they run.
        std::lock_guard<std::mutex> hold(p->lock);
        for (unsigned i = 0; i < want; ++i) {
            try {
                p->workers.emplace_back(work, p, i);
            } catch (const std::system_error &) {
                break;
            }
        }
    }
    p->capacity = p->workers.empty() ? 1 : DECODE_JOBS_PER_WORKER * p->workers.size();
    p->done.assign(p->capacity, 0);
    return p->capacity;
}

unsigned decode_pool_workers(const decode_pool *p) { return p->workers.empty() ? 1 : (unsigned)p->workers.size(); }

bool decode_pool_room(const decode_pool *p, size_t *slot) {
    if (p->added - p->taken >= p->capacity) return false;
    *slot = (size_t)(p->added % p->capacity);
    return true;
}

// With the lock held.
static void publish(decode_pool *p) {
    if (p->published == p->added) return;
    p->published = p->added;
    p->work_added.notify_all();
}

void decode_pool_add(decode_pool *p) {
    size_t slot = (size_t)(p->added % p->capacity);
    ++p->added;
    if (p->workers.empty()) {
        p->run(p->ctx, slot, 0);
        p->done[slot] = 1;
        return;
    }
    // Handed over a few at a time: waking the workers costs more than a job.
    if (p->added - p->published < DECODE_JOBS_TAKEN) return;
    std::lock_guard<std::mutex> hold(p->lock);
    publish(p);
}

bool decode_pool_front(decode_pool *p, size_t *slot, bool wait) {
    if (p->taken == p->added) return false;
    *slot = (size_t)(p->taken % p->capacity);
    if (p->workers.empty()) return true;
    std::unique_lock<std::mutex> hold(p->lock);
    if (!wait) return p->done[*slot] != 0;
    publish(p);
    p->waiting = true;
    p->front_done.wait(hold, [p, slot] { return p->done[*slot] != 0; });
    p->waiting = false;
    return true;
}

void decode_pool_pop(decode_pool *p) {
    size_t slot = (size_t)(p->taken % p->capacity);
    ++p->taken;
    if (p->workers.empty()) {
        p->done[slot] = 0;
        return;
    }
    std::lock_guard<std::mutex> hold(p->lock);
    p->done[slot] = 0;
}

bool decode_pool_empty(const decode_pool *p) { return p->taken == p->added; }

void decode_pool_stop(decode_pool *p) {
    {
        std::lock_guard<std::mutex> hold(p->lock);
        p->closing = true;
        p->work_added.notify_all();
    }
    for (std::thread &t : p->workers) t.join();
    p->workers.clear();
}
