#include "host/host.h"
#include "host/process.h"
#include "torvask/run.h"

int main(int argc, char **argv) {
    // A set's names and the command line are read as DOS read them, in
    // code page 437, wherever the host names files in Unicode.
    host_read_dos_names(HOST_NAMES_CP437);
    host_command_line(&argc, &argv);
    return torvask_run(argc, argv);
}
