// The names pack gives and looks for in the output directory: the big files
// of a set in any case, its hidden temporaries, and which spelling of a set
// is the one the tools read.
#pragma once
#include <string>
#include <vector>

// What the names of bigfile's own hidden files begin with: pack's
// temporaries and scratch files, extract's files on their way.
constexpr char BIGFILE_PREFIX[] = ".bigfile-";

// ".bigfile-PID-NNN.tmp": big file NNN being written by process PID.
std::string temporary_name(long pid, int index);
// ".bigfile-PID-old-NNN.tmp": the old big file NNN kept while a set is
// replaced.
std::string aside_name(long pid, int index);

// The PID of a temporary's name, or -1 when `name` is not one.
long temporary_pid(const std::string &name);
// The PID of an old big file kept aside's name, or -1 when `name` is not one.
long aside_pid(const std::string &name);

// ".bigfile-KEY.lock": the lock a pack of `base` holds for its whole run,
// KEY the base name with a to z in upper case, so that the spellings of one
// set share it. KEY holds no ".".
std::string set_lock_name(const std::string &base);
// ".bigfile-PID.run.lock": the lock a pack holds while it has files in the
// directory, which tells a later run that they are not stale.
std::string run_lock_name(long pid);
// ".bigfile-PID-scratch-": what a scratch file's name begins with where
// the host must name it for a moment (host_create_scratch).
std::string scratch_prefix(long pid);

// The PID of a name that a run has only while it is alive, and that a
// later run removes once that run's lock (run_lock_name) is free: a
// temporary, a scratch file, the run's lock file itself; -1 for any other
// name (an old big file kept aside is the user's).
long owner_pid(const std::string &name);

// Whether `name` is one of pack's own in a directory it writes a set
// `base` in: a big file of the name in any case (NAME.000 to NAME.999), a
// temporary, an old big file kept aside, a scratch file or a lock file.
bool pack_owns_name(const std::string &base, const std::string &name);

// The entry of `names` (sorted by byte order) that the host mapping finds
// for `name`: the exact spelling, else the first that differs only in
// case as the host folds it (same_file.h); null when none.
const std::string *name_match(const std::vector<std::string> &names, const std::string &name);

// The base name spelled as the set the tools read for `base` among `names`:
// that of the entry found for NAME.000, else `base` itself.
std::string set_spelling(const std::vector<std::string> &names, const std::string &base);

// Whether a set may be named `base`: torvask takes a base name of at most 8
// characters that DOS allows as a file name, to which it adds ".000", ...
// (the directory part of NAME is a host path and may hold anything). False
// with *error saying why not.
bool check_base_name(const std::string &base, std::string *error);
