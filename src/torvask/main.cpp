#include "host/host.h"
#include "host/process.h"
#include "torvask/run.h"

int main(int argc, char **argv) {
    // The command line is read as DOS read it, in code page 437, wherever
    // the host keeps it in Unicode, as the set's names are (see run.cpp).
    host_command_line(&argc, &argv, HOST_NAMES_CP437);
    return torvask_run(argc, argv);
}
