// The failure switch of the host layer. Every file service call counts one;
// with TORVASK_FAIL_CALL=N in the environment the N-th call fails as the
// host would fail it. With TORVASK_TRACE_CALLS=FILE each call appends a line
// "N service name" to FILE, so a test can see every call a run makes.
#pragma once

// Counts the call; true when this call is the one that must fail.
bool host_call(const char *service, const char *name);
