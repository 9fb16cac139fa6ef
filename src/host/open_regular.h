// Opening a regular file to read, never blocking on what is not one.
#pragma once
#include "host/system.h"

// Opens the host path (links followed at its last level with `follow`);
// -1 with errno ELOOP for a link not followed, EISDIR for a directory,
// HOST_ERROR_NOT_REGULAR (error_text.h) for anything else that is no regular
// file.
int host_open_regular(const char *host_path, bool follow, host_native *file, host_facts *facts);
// The same for the name in `dir` (system.h).
int host_open_regular_at(const host_dir *dir, const char *name, bool follow, host_native *file, host_facts *facts);
// host_open_regular_at following a link, counted as an "open" of the name
// by the failure switch.
int host_open_regular_counted(const host_dir *dir, const char *name, host_native *file, host_facts *facts);
