// The temporaries on their way (host_atomic.h), in a table that a signal's
// handler reads, for it may run while workers create and commit their own.
// A slot is claimed before a temporary is created and freed once it has its
// final name or is gone: CREATING covers the create alone, so the handler
// waits it out.
#pragma once

struct host_pending;

// Claims a free slot for p (CREATING); -1 once the handler is stopping.
int host_claim_slot(const host_pending *p);
// The create failed: the slot is free again.
void host_release_slot_unused(host_pending *p);
// The temporary exists: the handler deletes it from now on.
void host_slot_holds(const host_pending *p);
// The temporary is no longer ours to delete: it was renamed, or deleted.
// When the handler has taken it over, the process is ending: this waits for
// the end.
void host_free_slot(host_pending *p);
