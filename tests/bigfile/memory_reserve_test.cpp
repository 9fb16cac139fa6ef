// The reserve that pack's swap holds: an allocation that the address-space
// limit would refuse succeeds while it is held, once, and fails again once
// it is spent or let go. Each case runs in a child, whose limit falls on
// it alone.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <new>

#include "bigfile/out_of_memory.h"
#include "emulation.h"

namespace {

// The process's mapped size now, in bytes; 0 when it cannot be told.
size_t mapped_size() {
    FILE *f = fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long pages = 0;
    int got = fscanf(f, "%lu", &pages);
    fclose(f);
    return got == 1 ? pages * (size_t)sysconf(_SC_PAGESIZE) : 0;
}

// How many of `tries` allocations of 600 KB succeed under a limit 256 KB
// above what the child maps, with or without the reserve held before the
// limit: the child's status.
int allocations_that_succeed(bool hold, int tries) {
    pid_t child = fork();
    if (child == 0) {
        if (hold && !out_of_memory_hold_reserve()) _exit(100);
        size_t now = mapped_size();
        if (now == 0) _exit(101);
        struct rlimit limit = {now + (256 << 10), now + (256 << 10)};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(102);
        int succeeded = 0;
        for (int i = 0; i < tries; ++i) {
            try {
                char *block = new char[600 << 10];
                block[0] = 1;  // kept: never freed, so each try needs new room
                ++succeeded;
            } catch (const std::bad_alloc &) {
            }
        }
        out_of_memory_release_reserve();
        _exit(succeeded);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(MemoryReserve, CarriesOneAllocationPastTheLimitAndNoMore) {
#ifdef TORVASK_INSTRUMENTED
    GTEST_SKIP() << "the sanitizers' allocators never call the new handler";
#endif
    if (tools_emulated) GTEST_SKIP() << "an address-space limit falls on the emulator";
    EXPECT_EQ(allocations_that_succeed(false, 3), 0) << "the limit leaves room for the block without the reserve";
    EXPECT_EQ(allocations_that_succeed(true, 3), 1);
}

}  // namespace
#endif
