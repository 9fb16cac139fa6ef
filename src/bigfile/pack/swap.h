// Putting a written set in place under its names. Each new big file is
// renamed over its name, so a name never stands empty; the old big files
// are kept aside (a hard link, or moved where the file system has none)
// until the new set is whole, and put back if any step fails. A name the
// plan found free is taken only while it still is: a file that appeared
// there meanwhile is never replaced. SIGINT,
// SIGTERM and SIGHUP are held off from the first step to the last
// removal, so a signal finds either the whole old set or the whole new one.
#pragma once
#include <string>
#include <vector>

#include "bigfile/pack/output.h"

enum swap_result {
    SWAP_DONE,       // the new set is in place
    SWAP_FAILED,     // nothing changed under the set's names; the temporaries are gone
    SWAP_LEFT_OVER,  // the new set is in place, but something could not be removed
};

// Closes the last big file and puts all `count` in place. With
// out->replacing, the set the tools read for NAME (its spelling as found)
// is replaced and its big files after the new last one are deleted; a
// directory at one of its names is refused. Without it, any existing
// NAME.000 ... in any case is refused, and *warning tells of a leftover of
// an older set that was kept. *messages holds what failed or was left,
// a line each.
swap_result output_finish(pack_output *out, int count, std::vector<failure> *messages, std::string *warning);
