// Who may enter a mounted set, and the owner and modes it shows, as the
// -o options of mount give them. The mount stays read-only whatever is
// given: no option can make it writable.
#pragma once
#include <string>
#include <vector>

struct mount_access {
    bool allow_other = false;  // every user, as the modes let them
    bool allow_root = false;   // root too, besides the user who mounted it
    long long uid = -1;        // the owner shown; -1: the user who mounted it
    long long gid = -1;        // the group shown; -1: that user's
    unsigned umask = 0;        // the mode bits taken away
};

// Reads each -o value, its options separated by commas: false with *error
// for one that mount does not take or a value it cannot use.
bool mount_read_access(const std::vector<std::string> &values, mount_access *access, std::string *error);
