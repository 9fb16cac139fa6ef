#include "host/stop_signals.h"

#include <windows.h>

#include <csignal>

#include "host/process.h"
#include "host/windows/signal_gate.h"

namespace {

// The numbers the handler receives: those of the C library where it has
// them, SIGHUP's POSIX number for a console that goes away.
constexpr int STOP_CTRL_C = SIGINT;
constexpr int STOP_CTRL_BREAK = 21;  // SIGBREAK
constexpr int STOP_CLOSED = 1;       // SIGHUP

struct gate {
    CRITICAL_SECTION lock;
    CONDITION_VARIABLE opened;
    bool held = false;
    void (*handler)(int) = nullptr;
    DWORD main_id = 0;
    gate() {
        InitializeCriticalSection(&lock);
        InitializeConditionVariable(&opened);
        main_id = GetCurrentThreadId();  // made before main, on the main thread
    }
};

gate &the_gate() {
    static gate g;
    return g;
}
const gate &made_at_start = the_gate();

BOOL WINAPI on_console_event(DWORD event) {
    int sig = event == CTRL_C_EVENT ? STOP_CTRL_C : event == CTRL_BREAK_EVENT ? STOP_CTRL_BREAK : STOP_CLOSED;
    gate &g = the_gate();
    EnterCriticalSection(&g.lock);  // one at a time, and never inside a held stretch
    while (g.held) SleepConditionVariableCS(&g.opened, &g.lock, INFINITE);
    void (*handler)(int) = g.handler;
    if (!handler) {
        LeaveCriticalSection(&g.lock);
        return FALSE;  // the default: the process ends
    }
    // The main thread runs on meanwhile, but never into a held stretch: the
    // lock is ours until the handler ends, which it does by ending the
    // process. It is not stopped, since a thread stopped inside the heap
    // would stop every service that the handler calls.
    handler(sig);
    LeaveCriticalSection(&g.lock);
    return TRUE;
}

}  // namespace

bool host_gate_held() { return the_gate().held; }

void host_gate_set_held(bool held) {
    // Only the main thread's holding counts: on POSIX the other threads hold
    // the signals off so that they reach the main thread, and here the
    // handler has a thread of its own anyway.
    gate &g = the_gate();
    if (GetCurrentThreadId() != g.main_id) return;
    EnterCriticalSection(&g.lock);
    g.held = held;
    if (!held) WakeAllConditionVariable(&g.opened);
    LeaveCriticalSection(&g.lock);
}

void host_catch_stop_signals(void (*handler)(int)) {
    gate &g = the_gate();
    EnterCriticalSection(&g.lock);
    bool first = !g.handler;
    g.handler = handler;
    LeaveCriticalSection(&g.lock);
    if (first) SetConsoleCtrlHandler(on_console_event, TRUE);
}

void host_block_stop_signals() { host_gate_set_held(true); }

void host_unblock_stop_signals() { host_gate_set_held(false); }

// The gate is the console thread's to pass, already cheap.
void host_hold_stop_signals() { host_block_stop_signals(); }

void host_release_stop_signals() { host_unblock_stop_signals(); }

void host_end_by_signal(int sig) { host_exit_now(128 + sig); }
