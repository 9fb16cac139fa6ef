// Holding a running tool still at a traced call. Its trace
// (TORVASK_TRACE_CALLS) goes into a FIFO that the test reads as the run
// goes; once a call of interest has gone by, the test fills the FIFO, so the
// tool blocks writing the trace line of a later call, before making it. The
// test then acts (sends a signal) and lets the tool go on by reading on.
#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "trace.h"

struct trace_hold {
    std::string fifo;
    int fd = -1;  // the reading end
    std::string pending;  // a line read in part
    std::vector<traced_call> calls;  // read so far, in order
};

// Makes the FIFO and opens its reading end, before the tool starts.
bool open_trace_hold(trace_hold *h, const std::string &fifo);
// Reads calls until one satisfies `at`: false when the trace ended first or
// the deadline passed.
bool read_trace_until(trace_hold *h, const std::function<bool(const traced_call &)> &at,
                      std::chrono::steady_clock::time_point deadline);
// Fills the FIFO: the tool's next trace line waits until the test reads.
void hold_trace(trace_hold *h);
// Waits until the process sleeps (blocked on the full FIFO); false past the
// deadline.
bool wait_until_asleep(int pid, std::chrono::steady_clock::time_point deadline);
// Waits up to `wait` for the process to end, leaving it to be reaped; true
// when it ended. A process that ends on a signal while held must end before
// the test reads on: read first, and the line it was writing may still go
// out, for a call it never makes.
bool wait_for_end(int pid, std::chrono::milliseconds wait);
// Reads the rest, up to the end of the trace or the deadline, and closes it.
void read_trace_to_end(trace_hold *h, std::chrono::steady_clock::time_point deadline);
