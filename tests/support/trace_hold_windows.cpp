// Holding a tool at a traced call needs a FIFO and signals: on Windows the
// tests that do it are skipped before any of this is called.
#include "trace_hold.h"

bool open_trace_hold(trace_hold *, const std::string &) { return false; }
bool read_trace_until(trace_hold *, const std::function<bool(const traced_call &)> &,
                      std::chrono::steady_clock::time_point) {
    return false;
}
void hold_trace(trace_hold *) {}
bool wait_until_asleep(int, std::chrono::steady_clock::time_point) { return false; }
bool wait_for_end(int, std::chrono::milliseconds) { return false; }
void read_trace_to_end(trace_hold *, std::chrono::steady_clock::time_point) {}
