#include "bigfile/read/decode_jobs.h"

#include "host/stop_signals.h"

#include <system_error>

static void work(decode_pool *p) {
    // The stop signals go to the caller's thread, whose handler deletes
    // every temporary on its way: a worker taking one would cut in while
    // it creates one.
    host_block_stop_signals();
    // Its buffers are part of the stack each worker has anyway.
    entry_source source;
    entry_source_setup(&source, p->set);
    for (;;) {
        uint64_t first, end;
        {
            std::unique_lock<std::mutex> hold(p->lock);
            p->work_added.wait(hold, [p] { return p->closing || p->claimed < p->published; });
            if (p->closing) break;
            uint64_t share = p->published - p->claimed;
            if (share > DECODE_JOBS_TAKEN) share = DECODE_JOBS_TAKEN;
            first = p->claimed;
            end = first + share;
            p->claimed = end;
        }
        for (uint64_t j = first; j < end; ++j) {
            size_t slot = (size_t)(j % p->capacity);
            p->run(p->ctx, slot, &source);
            p->done[slot].store(true);
        }
        // The caller sets `waiting` before it looks at the front for the
        // last time, and sleeps under the lock: no wake-up is lost.
        if (p->waiting.load()) {
            std::lock_guard<std::mutex> hold(p->lock);
            p->front_done.notify_one();
        }
    }
    entry_source_close(&source);
}

size_t decode_pool_capacity(unsigned jobs) {
    if (jobs <= 1) return 1;
    return DECODE_JOBS_PER_WORKER * (jobs < DECODE_RING_WORKERS ? jobs : DECODE_RING_WORKERS);
}

void decode_pool_start(decode_pool *p, unsigned jobs, size_t capacity, const set_reader *set, decode_job_fn run,
                       void *ctx) {
    p->run = run;
    p->ctx = ctx;
    p->set = set;
    p->capacity = capacity;
    p->done.reset(new std::atomic<bool>[capacity]);
    for (size_t i = 0; i < capacity; ++i) p->done[i].store(false);
    unsigned want = jobs > 1 ? jobs : 0;
    // Under a tight limit on address space not every stack can be had:
    // those that can do the work.
    {
        std::lock_guard<std::mutex> hold(p->lock);
        for (unsigned i = 0; i < want; ++i) {
            try {
                p->workers.emplace_back(work, p);
            } catch (const std::system_error &) {
                break;
            }
        }
    }
    if (p->workers.empty()) {
        // One at a time on the caller's thread.
        p->capacity = 1;
        p->own.reset(new entry_source);
        entry_source_setup(p->own.get(), set);
    }
}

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
        p->run(p->ctx, slot, p->own.get());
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

void decode_pool_stop(decode_pool *p) {
    {
        std::lock_guard<std::mutex> hold(p->lock);
        p->closing = true;
        p->work_added.notify_all();
    }
    for (std::thread &t : p->workers) t.join();
    p->workers.clear();
    if (p->own) entry_source_close(p->own.get());
}
