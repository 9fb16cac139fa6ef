// bigfile explode [FILE]: a raw compressed stream (no set around it) from
// FILE or standard input, decoded to standard output through libdcl.
#include <cstdio>

#include "dcl.h"
#include "bigfile/commands.h"
#include "bigfile/options.h"
#include "bigfile/raw/raw_stream.h"

static const char explode_help[] =
    "usage: bigfile explode [FILE]\n"
    "\n"
    "Decodes one compressed stream, as an entry's data is stored in a set\n"
    "(the two bytes of its coding and dictionary, then the bits up to its end\n"
    "code), from FILE, or from standard input without FILE or with \"-\", and\n"
    "writes the data to standard output. The data goes out as it is decoded:\n"
    "when the stream turns out bad, what was written before is not whole,\n"
    "and the message says how much it was. Exit status 0 when the stream was\n"
    "whole, 1 when it was not (with the reason) or could not be read or\n"
    "written, 2 for a usage error.\n";

static const option_def explode_options[] = {{"help", 'h', false}, {nullptr, 0, false}};

const option_def *const explode_option_tables[] = {explode_options, nullptr};

int command_explode(int argc, char **argv) {
    parsed_options opts;
    std::string error;
    if (!parse_options(argc, argv, 0, explode_option_tables, &opts, &error)) return usage_error("explode", error);
    // Help is answered before the arguments are counted, so "explode --help a b" prints the text
    // and returns 0, while an option that fails to parse has already ended in a usage error.
    if (opts.has("help")) {
        fputs(explode_help, stdout);
        return 0;
    }
    if (opts.positional.size() > 1) return usage_error("explode", "explode takes one FILE at most");
    if (!check_path_arguments(opts.positional, "FILE", &error))
        return usage_error("explode", error + " (\"-\" is standard input)");
    raw_run run;
    run.command = "explode";
    // A nonzero status from opening is the exit status as it stands; neither decoding nor
    // raw_finish follows.
    if (int status = raw_open(&run, opts)) return status;
    // The decoder pulls its input through raw_read and hands its output to raw_write, both working
    // on the same `run`. raw_finish then gets that state together with the decoder's result and
    // yields the exit status, so `run` must outlive both calls.
    return raw_finish(&run, dcl_explode_stream(raw_read, &run, raw_write, &run));
}
