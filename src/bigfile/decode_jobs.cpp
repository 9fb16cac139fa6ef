#include "bigfile/decode_jobs.h"

#include "host/stop_signals.h"

#include <system_error>
#include <utility>

static decode_batch *next_to_start(decode_pool *p) {
    for (decode_batch &b : p->batches)
        if (!b.started) return &b;
    return nullptr;
}

// One entry's output on its way into memory.
struct kept_output {
    decode_pool *pool;
    std::vector<char> *bytes;
};

// Takes room from the pool's share; false when there is none.
static bool keep_bytes(void *ctx, const char *data, size_t size) {
    kept_output *k = static_cast<kept_output *>(ctx);
    {
        std::lock_guard<std::mutex> hold(k->pool->lock);
        if (k->pool->output_held + size > DECODE_OUTPUT_BYTES) return false;
        k->pool->output_held += size;
    }
    k->bytes->insert(k->bytes->end(), data, data + size);
    return true;
}

static void decode_batch_entries(decode_pool *p, decode_batch *b) {
    size_t begin = 0;
    for (size_t i = 0; i < b->ends.size(); ++i) {
        if (!b->known[i]) {
            kept_output k{p, &b->outputs[i]};
            entry_outcome o = decode_entry_buffer(b->data.data() + begin, b->ends[i] - begin,
                                                  p->keep_output ? keep_bytes : nullptr, &k);
            if (o.sink_failed) {
                // Not all of it fitted: its turn decodes it again.
                std::lock_guard<std::mutex> hold(p->lock);
                p->output_held -= b->outputs[i].size();
                b->outputs[i] = std::vector<char>();
            } else {
                b->fitted[i] = p->keep_output;
            }
            o.sink_failed = false;
            b->outcomes[i] = o;
        }
        begin = b->ends[i];
    }
}

static void work(decode_pool *p) {
    // The stop signals go to the walk, which holds them while it commits a
    // file: a worker taking one then would cut in between.
    host_block_stop_signals();
    for (;;) {
        decode_batch *batch;
        {
            std::unique_lock<std::mutex> hold(p->lock);
            p->work_added.wait(hold, [p] { return p->closing || next_to_start(p); });
            if (p->closing) return;
            batch = next_to_start(p);
            batch->started = true;
        }
        // The batch stays put until taken, and it is not taken before done.
        decode_batch_entries(p, batch);
        std::lock_guard<std::mutex> hold(p->lock);
        batch->done = true;
        // The walk waits for the oldest batch alone.
        if (batch == &p->batches.front()) p->front_done.notify_one();
    }
}

unsigned decode_pool_start(decode_pool *p, unsigned jobs, bool keep_output) {
    p->keep_output = keep_output;
    // Under a tight limit on address space not every stack can be had:
    // those that can do the work.
    for (unsigned i = 0; i < jobs; ++i) {
        try {
            p->workers.emplace_back(work, p);
        } catch (const std::system_error &) {
            break;
        }
    }
    p->most_batches = DECODE_BATCHES_PER_JOB * p->workers.size();
    return (unsigned)p->workers.size();
}

// `held`, `open` and the number of batches change on the walk's thread
// alone, so the walk reads them without the lock.
bool decode_pool_has_room(decode_pool *p, uint64_t size) {
    if (p->held == 0) return true;
    return p->batches.size() < p->most_batches && p->held + size <= DECODE_HELD_BYTES;
}

// With the lock held.
static void hand_over(decode_pool *p) {
    if (p->open.ends.empty()) return;
    p->batches.push_back(std::move(p->open));
    p->open = decode_batch{};
    p->work_added.notify_one();
}

void decode_pool_flush(decode_pool *p) {
    std::lock_guard<std::mutex> hold(p->lock);
    hand_over(p);
}

static void add(decode_pool *p, const char *data, size_t size, bool known, const entry_outcome &outcome) {
    decode_batch *b = &p->open;
    b->data.insert(b->data.end(), data, data + size);
    b->ends.push_back(b->data.size());
    b->known.push_back(known);
    b->outcomes.push_back(outcome);
    b->outputs.emplace_back();
    b->fitted.push_back(false);
    p->held += size;
    if (b->data.size() >= DECODE_BATCH_BYTES || b->ends.size() >= DECODE_BATCH_ENTRIES) decode_pool_flush(p);
}

void decode_pool_add(decode_pool *p, const std::vector<char> &data) {
    add(p, data.data(), data.size(), false, entry_outcome{});
}

void decode_pool_add_done(decode_pool *p, const entry_outcome &outcome) { add(p, nullptr, 0, true, outcome); }

bool decode_pool_take(decode_pool *p, entry_outcome *outcome, std::vector<char> *output, bool *fitted) {
    std::lock_guard<std::mutex> hold(p->lock);
    if (p->batches.empty() || !p->batches.front().done) return false;
    decode_batch &b = p->batches.front();
    p->output_held -= b.outputs[b.taken].size();
    if (output) *output = std::move(b.outputs[b.taken]);
    if (fitted) *fitted = b.fitted[b.taken];
    *outcome = b.outcomes[b.taken++];
    if (b.taken == b.ends.size()) {
        p->held -= b.data.size();
        p->batches.pop_front();
    }
    return true;
}

void decode_pool_wait(decode_pool *p) {
    std::unique_lock<std::mutex> hold(p->lock);
    if (p->batches.empty()) hand_over(p);
    p->front_done.wait(hold, [p] { return p->batches.empty() || p->batches.front().done; });
}

bool decode_pool_empty(decode_pool *p) {
    return p->batches.empty() && p->open.ends.empty();
}

void decode_pool_stop(decode_pool *p) {
    {
        std::lock_guard<std::mutex> hold(p->lock);
        p->closing = true;
        p->work_added.notify_all();
    }
    for (std::thread &t : p->workers) t.join();
    p->workers.clear();
}
