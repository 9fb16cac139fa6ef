// libfuse's own loop cannot be told to stop safely: its signal handler sets
// a flag that its main thread may have just looked at before it sleeps,
// with the workers asleep in reads that no signal reaches, and it is made
// to catch the signals only after the mount is visible. Here every thread
// sleeps in a poll that a pipe wakes, the caller's with the stop signals
// let in for the poll alone (ppoll), so that one that comes before, during
// or after a request is taken at the next wait.
#define FUSE_USE_VERSION 31
#include "bigfile/mount/mount_loop.h"

#include <fcntl.h>
#include <fuse_lowlevel.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "host/posix/signal_set.h"
#include "host/stop_signals.h"

// The first stop signal since the hold; the handler's only reach.
static std::atomic<int> stop_came{0};

static void note_stop(int sig) {
    int none = 0;
    stop_came.compare_exchange_strong(none, sig);
}

void mount_hold_stop_signals() {
    stop_came.store(0);
    // Ignored first: the catch leaves an ignored SIGPIPE as it is.
    signal(SIGPIPE, SIG_IGN);
    host_block_stop_signals();
    host_catch_stop_signals(note_stop);
}

void mount_release_stop_signals() { host_unblock_stop_signals(); }

struct serve_loop {
    fuse_session *session;
    int ended[2];               // written once by each thread that stops: wakes the others
    std::atomic<int> error{0};  // the first -errno from the device
};

// Takes requests until the mount is gone, another thread has stopped, the
// device fails or (with `waiting`, the mask for the wait) a stop signal
// comes. The device is non-blocking: a request that another thread took
// first is only a wait more.
static void serve_requests(serve_loop *loop, const sigset_t *waiting) {
    fuse_buf buf;
    memset(&buf, 0, sizeof buf);
    pollfd fds[2] = {{fuse_session_fd(loop->session), POLLIN, 0}, {loop->ended[0], POLLIN, 0}};
    for (;;) {
        int ready = ppoll(fds, 2, nullptr, waiting);
        if (stop_came.load() || fuse_session_exited(loop->session)) break;
        if (ready < 0) {
            if (errno == EINTR) continue;
            int none = 0;
            loop->error.compare_exchange_strong(none, -errno);
            break;
        }
        if (fds[1].revents) break;
        if (!fds[0].revents) continue;
        int got = fuse_session_receive_buf(loop->session, &buf);
        if (got == -EAGAIN || got == -EINTR) continue;
        if (got <= 0) {  // 0: unmounted
            int none = 0;
            if (got < 0) loop->error.compare_exchange_strong(none, got);
            break;
        }
        fuse_session_process_buf(loop->session, &buf);
    }
    free(buf.mem);
    fuse_session_exit(loop->session);
    // The pipe is never read: once written, every poll on it returns.
    ssize_t wrote = write(loop->ended[1], "", 1);
    (void)wrote;
}

static void serve_worker(void *ctx, unsigned) { serve_requests(static_cast<serve_loop *>(ctx), nullptr); }

int mount_loop(fuse_session *session, unsigned threads, worker_needs needs) {
    serve_loop loop;
    loop.session = session;
    int fd = fuse_session_fd(session);
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 || pipe(loop.ended) != 0) return -errno;
    // The workers start with the stop signals held, as this thread holds
    // them, and keep them held: only this thread takes one.
    sigset_t waiting, stops = host_stop_signal_set();
    pthread_sigmask(SIG_BLOCK, nullptr, &waiting);
    for (int sig = 1; sig < NSIG; ++sig)
        if (sigismember(&stops, sig) == 1) sigdelset(&waiting, sig);
    std::vector<std::thread> workers;
    if (threads > 1) start_workers(&workers, threads - 1, needs, nullptr, serve_worker, &loop);
    serve_requests(&loop, &waiting);
    for (std::thread &t : workers) t.join();
    close(loop.ended[0]);
    close(loop.ended[1]);
    if (int sig = stop_came.load()) return sig;
    return loop.error.load();
}
