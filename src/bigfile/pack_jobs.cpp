#include "bigfile/pack_jobs.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// Compressed bytes finished and not yet taken, per worker: past it the
// workers wait, so memory stays bounded when a slow entry holds up the rest.
constexpr uint64_t QUEUED_PER_JOB = 1u << 20;
// Entries ahead of the one the taker waits for, per worker.
constexpr size_t AHEAD_PER_JOB = 16;

struct job_slot {
    bool done = false;
    bool ok = false;
    encoded_entry entry;
    std::string error;
};

struct job_pool {
    const pack_tree *tree;
    const pack_settings *settings;
    unsigned jobs;
    std::mutex lock;
    std::condition_variable changed;
    size_t next_file = 0;   // the next a worker takes
    size_t next_taken = 0;  // the one the taker waits for
    uint64_t queued = 0;    // held bytes of entries done, not taken
    bool stop = false;
    std::vector<job_slot> slots;  // by file index modulo their count
};

static bool may_start(const job_pool *p) {
    if (p->stop || p->next_file >= p->tree->files.size()) return true;
    // The entry the taker waits for always goes ahead, or nothing would move.
    if (p->next_file == p->next_taken) return true;
    return p->next_file < p->next_taken + p->slots.size() && p->queued < QUEUED_PER_JOB * p->jobs;
}

static void work(job_pool *p) {
    for (;;) {
        size_t index;
        {
            std::unique_lock<std::mutex> hold(p->lock);
            p->changed.wait(hold, [p] { return may_start(p); });
            if (p->stop || p->next_file >= p->tree->files.size()) return;
            index = p->next_file++;
        }
        job_slot done;
        done.ok = encode_measure(p->tree->files[index], *p->settings, nullptr, nullptr, &done.entry, &done.error);
        done.done = true;
        std::lock_guard<std::mutex> hold(p->lock);
        p->queued += done.entry.held.size();
        p->slots[index % p->slots.size()] = std::move(done);
        p->changed.notify_all();
    }
}

bool encode_in_order(const pack_tree &tree, const pack_settings &settings, unsigned jobs, pack_take_fn take,
                     void *take_ctx, std::string *error) {
    job_pool pool;
    pool.tree = &tree;
    pool.settings = &settings;
    pool.jobs = jobs;
    pool.slots.resize(AHEAD_PER_JOB * jobs);
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < jobs; ++i) workers.emplace_back(work, &pool);
    bool ok = true;
    for (size_t i = 0; i < tree.files.size() && ok; ++i) {
        job_slot slot;
        {
            std::unique_lock<std::mutex> hold(pool.lock);
            job_slot *s = &pool.slots[i % pool.slots.size()];
            pool.changed.wait(hold, [s] { return s->done; });
            slot = std::move(*s);
            *s = job_slot{};
        }
        if (!slot.ok) {
            *error = slot.error;
            ok = false;
        } else {
            ok = take(take_ctx, i, slot.entry);
        }
        std::lock_guard<std::mutex> hold(pool.lock);
        pool.queued -= slot.entry.held.size();
        pool.next_taken = i + 1;
        if (!ok) pool.stop = true;
        pool.changed.notify_all();
    }
    for (std::thread &t : workers) t.join();
    return ok;
}
