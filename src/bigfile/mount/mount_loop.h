// The mount's requests served on several threads until the mount ends or a
// stop signal comes (SIGINT, SIGTERM, SIGHUP). The signals are caught and
// held from before the mount is made until after it is gone, and let in
// only while the calling thread waits for work: one that comes at any
// moment, even as the mount appears, ends the serving and is never lost,
// nor takes its default action, which would leave the mount behind.
#pragma once

#include "bigfile/worker_start.h"

struct fuse_session;

// Before the mount is made. SIGPIPE is ignored from then on: a reader of
// standard error that has gone ends no mount.
void mount_hold_stop_signals();

// After the unmount: a stop signal that came since is only noted.
void mount_release_stop_signals();

// Serves on up to `threads` threads, the caller's among them, each started
// once `needs` can be had: 0 once unmounted, the stop signal that ended it,
// or -errno when the device failed.
int mount_loop(fuse_session *session, unsigned threads, worker_needs needs);
