// The unpacking run: command line, set-up and the entry loop.
#pragma once

// The whole run; returns the exit status, or ends the process on a failure.
int torvask_run(int argc, char **argv);
