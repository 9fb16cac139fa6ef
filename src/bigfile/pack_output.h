// The big files being written: each under a temporary name in the output
// directory, renamed to NAME.000, NAME.001, ... only when the whole set has
// been written, and removed on any failure (or on SIGINT, SIGTERM, SIGHUP),
// so that no half-written set is ever left under the set's names.
#pragma once
#include <cstdint>
#include <string>

struct host_file;

struct pack_output {
    std::string dir;  // ends in "/" unless empty
    std::string base;
    bool replacing = false;
    host_file *current = nullptr;  // the big file being written
    std::string failure;           // why output_start or output_write failed
    uint64_t written = 0;          // bytes of the set written so far
};

// `dir` is the output directory as given ("" for the current one), `base`
// the set's base name. Refuses an existing NAME.000 (matched without regard
// to case) unless `replace`.
bool output_prepare(pack_output *out, const std::string &dir, const std::string &base, bool replace,
                    std::string *error);

// The layout writer's sink (ctx: the pack_output): begins big file k,
// appends to the current one.
bool output_start(void *ctx, int index);
bool output_write(void *ctx, const unsigned char *data, size_t size);

// Closes the last big file and renames all `count` into place. With
// `replace`, an existing big file of the name is replaced and big files of
// an older set after the new last one are deleted; without it, any existing
// NAME.001 ... is refused. *warning tells of a leftover that was kept.
bool output_finish(pack_output *out, int count, std::string *error, std::string *warning);

// Removes every temporary big file (after a failure).
void output_abandon(pack_output *out);
