// The failure switch of the host layer. Every file service call counts one;
// with TORVASK_FAIL_CALL=N in the environment the N-th call fails as the
// host would fail it. With TORVASK_TRACE_CALLS=FILE each call appends a line
// "N service name" to FILE, so a test can see every call a run makes. With
// TORVASK_FAIL_NAME=SERVICE:SUFFIX[:K] the K-th call (default the first) of
// that service on a name ending in SUFFIX fails, whichever thread makes it.
#pragma once

// Counts the call; true when this call is the one that must fail.
bool host_call(const char *service, const char *name);
