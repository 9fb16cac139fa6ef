// How the POSIX primitives open a directory level: only to name what is
// below it, or to climb from it.
#pragma once
#include <fcntl.h>

#include "host/posix/features.h"

#if HOST_HAVE_O_PATH
inline constexpr int host_level_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#elif HOST_HAVE_O_SEARCH
inline constexpr int host_level_flags = O_SEARCH | O_DIRECTORY | O_CLOEXEC;
#else
// Portable: opened for reading, so a level the user may search but not read
// (mode 0111) is refused (EACCES) where O_PATH or O_SEARCH passes through
// it. No link is followed either way; O_NONBLOCK, in case a system opens
// what is not a directory before O_DIRECTORY refuses it.
inline constexpr int host_level_flags = O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC;
#endif
