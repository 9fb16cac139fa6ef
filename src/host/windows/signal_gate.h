// The console's stop requests (Ctrl-C, Ctrl-Break, a closed console) come
// on a thread of their own. The gate lets the handler run only while the
// main thread holds none of them off, and keeps the main thread from holding
// them off while the handler runs.
#pragma once

// Whether the main thread holds the stop requests off; setting it waits for
// a handler that runs to end.
bool host_gate_held();
void host_gate_set_held(bool held);
