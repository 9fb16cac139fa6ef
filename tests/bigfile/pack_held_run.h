// A run of bigfile held still at a traced call. Its trace
// (TORVASK_TRACE_CALLS) goes into a FIFO that the test reads as the run
// goes; once a call of interest has gone by, the test fills the FIFO, so the
// run blocks writing the trace line of a later call, before making it. The
// test then acts (swaps a file, sends a signal) and lets the run go on by
// reading on. A held run has gone on for at most two pipe pages of trace
// lines past the call waited for: what the test read past it, and a page.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tool_run.h"
#include "trace.h"

struct held_run {
    std::string fifo;
    int fd = -1;                     // the reading end
    std::string pending;             // a line read in part
    std::vector<traced_call> calls;  // read so far, in order
    std::thread runner;              // runs the binary to its end (run_binary's time limit)
    run_result result;
};

// Makes the FIFO, opens its reading end, and starts bigfile in `cwd` with
// its trace going there.
bool start_held_run(held_run *h, const std::string &fifo, const std::string &cwd,
                    const std::vector<std::string> &args, std::map<std::string, std::string> env);
// Reads calls until one satisfies `at`: false when the trace ended first or
// the deadline passed.
bool read_trace_until(held_run *h, const std::function<bool(const traced_call &)> &at,
                      std::chrono::steady_clock::time_point deadline);
// Fills the FIFO and waits until the run sleeps on it; false past the
// deadline.
bool hold_run(held_run *h, long pid, std::chrono::steady_clock::time_point deadline);
// Reads the rest of the trace and waits for the run's end.
run_result finish_held_run(held_run *h);

// The process number in a temporary's name, ".bigfile-PID-NNN.tmp", of a
// traced call; -1 when it names none.
long traced_pid(const traced_call &call);
