// A build without libfuse 3: the command says so.
#include "bigfile/mount/mount_serve.h"

const bool mount_built_in = false;

int mount_serve(mount_service *) { return 2; }
