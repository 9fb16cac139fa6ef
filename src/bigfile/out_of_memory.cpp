#include "bigfile/out_of_memory.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <thread>

#include "host/host_atomic.h"
#include "host/process.h"

static std::atomic<void (*)()> also_remove{nullptr};

void out_of_memory_also_remove(void (*remove)()) { also_remove.store(remove); }

// An exception no one catches ends here, on whichever thread threw it.
static void end_run() {
    // One message: a second thread to come here waits for the first to end
    // the process.
    static std::atomic<bool> ending{false};
    if (ending.exchange(true))
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    bool memory = false;
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::bad_alloc &) {
            memory = true;
        } catch (...) {
        }
    } else {
        // Ended with nothing thrown: also when not even the exception for
        // want of memory could be made, and then a small block cannot be
        // had either.
        void *volatile probe = malloc(256);  // kept, not folded away
        memory = probe == nullptr;
        free(probe);
    }
    host_abandon_every_pending_in_signal();
    if (void (*remove)() = also_remove.load()) remove();
    // Unbuffered and whole: the message needs no memory of its own.
    fputs(memory ? "bigfile: out of memory\n" : "bigfile: internal error\n", stderr);
    fflush(stdout);
    host_exit_now(1);
}

void out_of_memory_catch() { std::set_terminate(end_run); }

void out_of_memory_if(int code) {
    if (code == ENOMEM) throw std::bad_alloc();
}

// More than a swap's names and messages ever take; a block this large is
// mapped apart from the heap, so letting it go gives the room back to any
// allocation.
static constexpr size_t RESERVE_SIZE = 1 << 20;
static void *reserve = nullptr;

// operator new calls this when memory runs out and tries again once it
// returns: the reserve is let go for that try, and with none left the
// allocation fails as it would have.
static void spend_reserve() {
    if (!reserve) throw std::bad_alloc();
    free(reserve);
    reserve = nullptr;
}

bool out_of_memory_hold_reserve() {
    reserve = malloc(RESERVE_SIZE);
    if (!reserve) return false;
    std::set_new_handler(spend_reserve);
    return true;
}

void out_of_memory_release_reserve() {
    std::set_new_handler(nullptr);
    free(reserve);
    reserve = nullptr;
}
