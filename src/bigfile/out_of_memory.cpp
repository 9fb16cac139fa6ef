#include "bigfile/out_of_memory.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <new>
#include <thread>

#include "host/host_atomic.h"
#include "host/process.h"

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
    }
    host_abandon_every_pending_in_signal();
    // Unbuffered and whole: the message needs no memory of its own.
    fputs(memory ? "bigfile: out of memory\n" : "bigfile: internal error\n", stderr);
    fflush(stdout);
    host_exit_now(1);
}

void out_of_memory_catch() { std::set_terminate(end_run); }
