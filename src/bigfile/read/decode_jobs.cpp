#include "bigfile/read/decode_jobs.h"

#include "host/stop_signals.h"

static void work(void *ctx, unsigned) {
    decode_pool *p = static_cast<decode_pool *>(ctx);
    // The stop signals go to the caller's thread, whose handler deletes
    // every temporary on its way: a worker taking one would cut in while
    // it creates one.
    host_block_stop_signals();
    // Its buffers are on its stack, which it had before it started.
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

void decode_pool_start(decode_pool *p, unsigned jobs, const set_reader *set, decode_job_fn run, void *ctx) {
    p->run = run;
    p->ctx = ctx;
    p->set = set;
    // The walk, the reports and the caller's source go on beside the
    // workers; each adds its share of the ring.
    const worker_needs needs{DECODE_CALLER_MEMORY, DECODE_JOBS_PER_WORKER * DECODE_JOB_MEMORY};
    unsigned started = jobs > 1 ? start_workers(&p->workers, jobs, needs, nullptr, work, p) : 0;
    unsigned ring = started < DECODE_RING_WORKERS ? started : DECODE_RING_WORKERS;
    p->capacity = started == 0 ? 1 : DECODE_JOBS_PER_WORKER * ring;
    p->done.reset(new std::atomic<bool>[p->capacity]);
    for (size_t i = 0; i < p->capacity; ++i) p->done[i].store(false);
    if (started == 0) {
        // One at a time on the caller's thread.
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
