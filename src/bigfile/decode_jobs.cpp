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
            uint64_t share = p->published - p->claimed;
            if (share > DECODE_JOBS_TAKEN) share = DECODE_JOBS_TAKEN;
            first = p->claimed;
            end = first + share;
            p->claimed = end;
        }
        for (uint64_t j = first; j < end; ++j) {
            size_t slot = (size_t)(j % p->capacity);
            p->run(p->ctx, slot, worker);
            p->done[slot].store(true);
        }
        // The caller sets `waiting` before it looks at the front for the
        // last time, and sleeps under the lock: no wake-up is lost.
        if (p->waiting.load()) {
            std::lock_guard<std::mutex> hold(p->lock);
            p->front_done.notify_one();
        }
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
    p->done.reset(new std::atomic<bool>[p->capacity]);
    for (size_t i = 0; i < p->capacity; ++i) p->done[i].store(false);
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
    uint64_t more = p->added - p->published;
    p->published = p->added;
    // A worker for each share: waking all for a few jobs costs more than
    // the jobs.
    if (more > DECODE_JOBS_TAKEN) p->work_added.notify_all();
    else p->work_added.notify_one();
}

void decode_pool_add(decode_pool *p) {
    size_t slot = (size_t)(p->added % p->capacity);
    ++p->added;
    if (p->workers.empty()) {
        p->run(p->ctx, slot, 0);
        p->done[slot].store(true);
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
    std::atomic<bool> &done = p->done[*slot];
    if (done.load() || !wait) return done.load();
    std::unique_lock<std::mutex> hold(p->lock);
    publish(p);
    p->waiting.store(true);
    p->front_done.wait(hold, [&done] { return done.load(); });
    p->waiting.store(false);
    return true;
}

void decode_pool_pop(decode_pool *p) {
    size_t slot = (size_t)(p->taken % p->capacity);
    ++p->taken;
    // No worker has the slot until the caller adds a job to it again.
    p->done[slot].store(false);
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
