// The big files being written: each under a temporary name in the output
// directory, put in place as NAME.000, NAME.001, ... only when the whole set
// has been written (swap.h), and removed on any failure (or on SIGINT,
// SIGTERM, SIGHUP), so that no half-written set is ever left under the
// set's names. The output directory is a host path, used as it is.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bigfile/failure.h"

struct host_file;
struct host_lock;

struct pack_output {
    std::string dir;  // ends in a separator unless empty or a drive alone
    std::string base;
    bool replacing = false;
    uint64_t device = 0, inode = 0;  // the output directory
    std::vector<std::pair<uint64_t, uint64_t>> own_files;  // device and inode of pack's names there at the start
    host_file *current = nullptr;  // the big file being written
    failure failed;                // why output_start or output_write failed
    uint64_t written = 0;          // bytes of the set written so far
    host_lock *set_lock = nullptr;  // one pack of the set at a time (set_lock_name)
    host_lock *run_lock = nullptr;  // this run's files are not stale (run_lock_name)
};

// The output directory and the set's names alone, nothing taken nor made
// (a run that only tells what it would write); false with *error when
// `dir` is no directory.
bool output_locate(pack_output *out, const std::string &dir, const std::string &base, failure *error);

// `dir` is the output directory as given ("" for the current one), `base`
// the set's base name. Takes the set's lock for the run, refusing to go on
// while another pack of the set holds it unless `wait`, which waits for it;
// then, under it, removes the files left by runs whose lock is free,
// refuses an existing NAME.000 (matched without regard to case) unless
// `replace`, and with it a directory at a name of the set to replace. From
// here on SIGINT, SIGTERM and SIGHUP remove the temporaries and the locks'
// files. On a failure nothing is held.
bool output_prepare(pack_output *out, const std::string &dir, const std::string &base, bool replace, bool wait,
                    failure *error);

// Lets the locks go, removing their files, at the end of the run.
void output_release(pack_output *out);

// The output directory as messages name it: as given, without the "/"
// that ends it, "." for the current one.
std::string output_shown_dir(const pack_output *out);

// The walk's pack_leave_out_fn (ctx: the pack_output): pack's own names in
// the output directory, which are never packed.
bool output_leaves_out(void *ctx, uint64_t device, uint64_t inode, const std::string &name);
// The walk's pack_leave_out_file_fn: a file of pack's own names in the
// output directory however it is reached (a symlink followed).
bool output_leaves_out_file(void *ctx, uint64_t device, uint64_t inode);

// Whether a host path (a file the run would write, such as --map's) names
// one of pack's own names in the output directory: a big file of the set,
// a temporary, a lock.
bool output_owns_path(const pack_output *out, const std::string &path);

// The layout writer's sink (ctx: the pack_output): begins big file k,
// appends to the current one.
bool output_start(void *ctx, int index);
bool output_write(void *ctx, const unsigned char *data, size_t size);

// Closes the big file being written; false with out->failed set.
bool output_close_current(pack_output *out);

// The host path of temporary `index` (of those begun so far).
const char *output_temporary(int index);
// They have all been renamed or removed: a signal now leaves them be.
void output_temporaries_gone();

// Removes every temporary big file (after a failure).
void output_abandon(pack_output *out);
