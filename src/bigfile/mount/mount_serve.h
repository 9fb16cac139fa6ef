// The set's tree served read-only through FUSE (libfuse 3, where the build
// found it): the mount is made on DIR, the process goes into the
// background unless told otherwise, and it serves, on several threads
// (mount_loop.h), until the mount is ended or a stop signal comes.
#pragma once
#include <cstdint>
#include <string>

#include "bigfile/mount/mount_access.h"
#include "bigfile/mount/mount_read.h"
#include "bigfile/mount/mount_tree.h"

struct mount_service {
    const mount_tree *tree = nullptr;
    mount_reader *reader = nullptr;
    std::string source;  // the set's name, as the system's table of mounts shows it
    std::string dir;
    bool foreground = false;
    mount_access access;
};

// Whether this build serves a mount at all.
extern const bool mount_built_in;

// Serves until the mount ends: the exit status (0 once unmounted, 128 +
// the signal that ended it, 1 with a message when it could not be made).
int mount_serve(mount_service *service);
