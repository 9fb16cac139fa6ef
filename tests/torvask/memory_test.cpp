// Running out of memory ends the run with its message, wherever it happens.
#include "emulation.h"
#include "set_fixture.h"

namespace {

TEST_F(SetTest, RunningOutOfMemoryGivesItsMessage) {
    SKIP_ON_WINDOWS("needs an address-space limit (RLIMIT_AS)");
#ifdef TORVASK_INSTRUMENTED
    GTEST_SKIP() << "the sanitizer and coverage runtimes need far more address space than any limit tried here";
#endif
    if (tools_emulated)
        GTEST_SKIP() << "under the emulator the address-space limit falls on the emulator, which reserves far more";
    // Under a rising limit the run first cannot start at all, then cannot
    // get its memory, then succeeds; it never stops any other way.
    set_description set;
    set.entries = {{0, "A", literal_stream("some data")}};
    // Without arguments torvask only prints its usage: under a limit, that
    // it does tells that its own code runs there at all.
    const run_result usage = run_binary(torvask_binary(), work, {});
    ASSERT_FALSE(usage.out.empty());
    int messages = 0, successes = 0;
    bool started_below = false;
    // A static torvask starts in under 1 MB; one linked dynamically first
    // maps its libraries, some 5 MB.
    for (unsigned long kb = 800; kb <= 16000 && successes < 3; kb += 20) {
        write_set(work, "G", set);
        run_result probe, r;
        probe.status = run_with_address_limit(torvask_binary(), work, tmp, kb, {}, &probe.out, &probe.err);
        bool starts = probe.status == usage.status && probe.out == usage.out;
        r.status = run_with_address_limit(torvask_binary(), work, tmp, kb, {"G", "1"}, &r.out, &r.err);
        const std::string &out = r.out;
        const int status = r.status;
        // Below some limit the loader cannot map the program and says so
        // (never_started). A static torvask says nothing: the system ends it
        // with SIGSEGV at exec, or its C library's start-up does before
        // main. Each end of the run is torvask's own only from the limit
        // after one at which its usage came out, a step past the few bytes
        // of its arguments.
        bool judged = starts && started_below;
        started_below = starts;
        if (never_started(r) || !judged) continue;
        if (status == 0) {
            ++successes;
            EXPECT_EQ(out, "Uncompressing A\nAll done!\n\n") << kb << " KB";
            continue;
        }
        EXPECT_EQ(status, 1) << kb << " KB: " << out << r.err;
        EXPECT_EQ(out.substr(out.size() >= 34 ? out.size() - 34 : 0), "Could not allocate enough memory.\n")
            << kb << " KB: " << out;
        EXPECT_TRUE(path_exists(at("G.000")));
        ++messages;
    }
    EXPECT_GT(messages, 0) << "no limit made the memory run out";
    EXPECT_GT(successes, 0);
}

}  // namespace
