/*
 * Holds a traced process by letting its trace pipe run full. open_trace_hold makes the FIFO and
 * its nonblocking reading end, read_trace_until searches the calls that read_some parses, and
 * hold_trace then takes up the remaining room, so the process blocks in its next trace write.
 * wait_until_asleep and wait_for_end watch the process from outside, and read_trace_to_end drains
 * the pipe, which frees it. The trace_hold carries the calls and a half-read line from one step to
 * the next.
 */
#include "trace_hold.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <thread>

bool open_trace_hold(trace_hold *h, const std::string &fifo) {
    h->fifo = fifo;
    if (mkfifo(fifo.c_str(), 0600) != 0) return false;
    // Open before the tool: its first call then opens the trace at once.
    h->fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A small pipe fills at once when the test holds the tool.
    if (h->fd >= 0) fcntl(h->fd, F_SETPIPE_SZ, 4096);
    return h->fd >= 0;
}

// Reads what is there (waiting up to `wait_ms`); false at the end of the
// trace.
static bool read_some(trace_hold *h, int wait_ms) {
    struct pollfd p = {h->fd, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0) return true;
    char buf[4096];
    ssize_t n = read(h->fd, buf, sizeof buf);
    if (n == 0) return false;
    if (n < 0) return errno == EAGAIN || errno == EINTR;
    h->pending.append(buf, (size_t)n);
    size_t end;
    // A read can end inside a line: when call 7 is complete but only "8 cl" of the next line has
    // come, call 7 is parsed and "8 cl" waits in pending.
    while ((end = h->pending.find('\n')) != std::string::npos) {
        std::string line = h->pending.substr(0, end);
        h->pending.erase(0, end + 1);
        if (line.empty()) continue;  // the filler of hold_trace
        std::istringstream s(line);
        traced_call c;
        s >> c.number >> c.service;
        std::getline(s >> std::ws, c.name);
        h->calls.push_back(c);
    }
    return true;
}

static int ms_left(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? (int)left.count() : 0;
}

bool read_trace_until(trace_hold *h, const std::function<bool(const traced_call &)> &at,
                      std::chrono::steady_clock::time_point deadline) {
    // The search starts again at the first call read, so a call matched by an earlier search can
    // match once more.
    size_t seen = 0;
    while (ms_left(deadline) > 0) {
        for (; seen < h->calls.size(); ++seen)
            if (at(h->calls[seen])) return true;
        // A writer that has not opened yet reads as the end: wait for it.
        if (!read_some(h, ms_left(deadline)) && !h->calls.empty()) return false;
        if (h->calls.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void hold_trace(trace_hold *h) {
    int w = open(h->fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (w < 0) return;
    // Newlines until not even one more byte fits.
    std::string filler(4096, '\n');
    // With 100 bytes free, chunks of 4096 down to 128 fail, then 64, 32 and 4 bytes go in; the
    // failure at 1 ends the loop.
    for (size_t chunk = filler.size(); chunk > 0;) {
        if (write(w, filler.data(), chunk) < 0) chunk /= 2;
    }
    // A writing end left open here would keep the reader from seeing the end of the trace.
    close(w);
}

bool wait_until_asleep(int pid, std::chrono::steady_clock::time_point deadline) {
    std::string stat_path = "/proc/" + std::to_string(pid) + "/stat";
    while (ms_left(deadline) > 0) {
        std::ifstream in(stat_path);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The command name in parentheses may itself hold a ')', so the last one is taken; the
        // state letter stands two characters on.
        size_t paren = text.rfind(')');
        if (paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] == 'S') return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

bool wait_for_end(int pid, std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    do {
        // waitid also returns 0 when nothing has ended yet; the zeroed si_pid then differs from
        // pid.
        siginfo_t info = {};
        if (waitid(P_PID, (id_t)pid, &info, WEXITED | WNOWAIT | WNOHANG) == 0 && info.si_pid == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (std::chrono::steady_clock::now() < until);
    return false;
}

void read_trace_to_end(trace_hold *h, std::chrono::steady_clock::time_point deadline) {
    while (ms_left(deadline) > 0 && read_some(h, ms_left(deadline))) {
    }
    close(h->fd);
    h->fd = -1;
}
