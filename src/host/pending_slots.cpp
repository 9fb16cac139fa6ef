#include "host/pending_slots.h"

#include <atomic>
#include <thread>

#include "host/host_atomic.h"
#include "host/platform.h"

enum { SLOT_FREE, SLOT_CREATING, SLOT_HOLDING, SLOT_CLEANING };
constexpr int PENDING_SLOTS = 256;
struct pending_slot {
    std::atomic<int> state{SLOT_FREE};
    const host_pending *pending = nullptr;
};
// Process-wide, the host layer's only state of that kind: a signal's
// handler, which knows no tree, reaches every temporary through it.
static pending_slot slots[PENDING_SLOTS];
static std::atomic<bool> stopping{false};

int host_claim_slot(const host_pending *p) {
    for (;;) {
        for (int i = 0; i < PENDING_SLOTS; ++i) {
            int expected = SLOT_FREE;
            if (slots[i].state.compare_exchange_strong(expected, SLOT_CREATING)) {
                // Written after the claim, yet the handler cannot read it too early: it uses
                // pending only once the state is HOLDING.
                slots[i].pending = p;
                // Seen by the handler after it set `stopping`, or it sees the claim.
                if (stopping.load()) {
                    slots[i].state.store(SLOT_FREE);
                    return -1;
                }
                return i;
            }
        }
        std::this_thread::yield();  // more files on their way than slots: one will go
    }
}

void host_release_slot_unused(host_pending *p) {
    slots[p->slot].state.store(SLOT_FREE);
    p->slot = -1;
}

void host_slot_holds(const host_pending *p) { slots[p->slot].state.store(SLOT_HOLDING); }

void host_free_slot(host_pending *p) {
    if (p->slot < 0) return;
    int expected = SLOT_HOLDING;
    // The exchange fails when the handler has made the slot CLEANING; this thread then never
    // returns.
    if (!slots[p->slot].state.compare_exchange_strong(expected, SLOT_FREE)) host_wait_for_the_end();
    p->slot = -1;
}

void host_abandon_every_pending_in_signal() {
    stopping.store(true);
    for (pending_slot &s : slots) {
        for (;;) {
            // Set anew each round, since a failed exchange overwrites it with the state found,
            // which the test below reads.
            int expected = SLOT_HOLDING;
            if (s.state.compare_exchange_strong(expected, SLOT_CLEANING)) {
                host_abandon_pending_in_signal(s.pending);
                break;
            }
            if (expected != SLOT_CREATING) break;  // free, or taken over
            std::this_thread::yield();  // a create in progress on another thread
        }
    }
}
