// The POSIX stop signals as a signal set, for the host's own masking.
#pragma once
#include <signal.h>

sigset_t host_stop_signal_set();
