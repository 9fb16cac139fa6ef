// bigfile implode [FILE]: data from FILE or standard input compressed into
// one raw stream (no set around it) on standard output through libdcl.
#include <cstdio>

#include "dcl.h"
#include "bigfile/coding_options.h"
#include "bigfile/commands.h"
#include "bigfile/options.h"
#include "bigfile/raw/raw_stream.h"

static const char implode_help[] =
    "usage: bigfile implode [FILE] [--binary | --ascii] [--dict 1024|2048|4096]\n"
    "                       [--level fast|default|best]\n"
    "\n"
    "Compresses the data of FILE, or of standard input without FILE or with\n"
    "\"-\", into one compressed stream, as an entry's data is stored in a set,\n"
    "and writes it to standard output. No data gives a stream of five bytes\n"
    "(a byte of padding after the end code), which every decoder reads.\n"
    "\n"
    "  --binary, --ascii     the literal coding (default binary: a stream\n"
    "                        is written as the data comes, before it could\n"
    "                        be known which coding costs less)\n"
    DICTIONARY_AND_LEVEL_HELP
    "\n"
    "When the input cannot be read to its end nothing more is written, so\n"
    "no stream of part of it ends as if it were whole. Exit status 0 when\n"
    "the whole stream was written, 1 when the input could not be read or\n"
    "the output written, 2 for a usage error.\n";

// The last field says whether the option takes a value, as --dict and --level do. The nullptr row
// ends the table.
static const option_def implode_options[] = {{"binary", 0, false}, {"ascii", 0, false}, {"dict", 0, true},
                                             {"level", 0, true},   {"help", 'h', false}, {nullptr, 0, false}};

static bool parse_coding(const parsed_options &opts, dcl_coding *coding, unsigned *dict, dcl_level *level,
                         std::string *error) {
    // Refused here because the coding below is chosen by --ascii alone, so --binary beside it
    // would be dropped without a word.
    if (opts.has("binary") && opts.has("ascii")) {
        *error = "give one of --binary and --ascii";
        return false;
    }
    *coding = opts.has("ascii") ? DCL_CODING_ASCII : DCL_CODING_BINARY;
    // With neither coding given, binary stands. The other two outputs are filled by the shared
    // parser, whose result is returned as it is.
    return parse_dictionary_and_level(opts, dict, level, error);
}

const option_def *const implode_option_tables[] = {implode_options, nullptr};

// Every usage error returns before raw_open, so a bad command line touches neither the input nor
// standard output.
int command_implode(int argc, char **argv) {
    parsed_options opts;
    std::string error;
    if (!parse_options(argc, argv, 0, implode_option_tables, &opts, &error)) return usage_error("implode", error);
    // Help comes before the arguments are checked: "implode --help a b" prints it and returns 0.
    if (opts.has("help")) {
        fputs(implode_help, stdout);
        return 0;
    }
    if (opts.positional.size() > 1) return usage_error("implode", "implode takes one FILE at most");
    if (!check_path_arguments(opts.positional, "FILE", &error))
        return usage_error("implode", error + " (\"-\" is standard input)");
    // These three hold no value until parse_coding has returned true.
    dcl_coding coding;
    unsigned dict;
    dcl_level level;
    if (!parse_coding(opts, &coding, &dict, &level, &error)) return usage_error("implode", error);
    // The run is the context of both callbacks, so it has to outlive the whole compression.
    raw_run run;
    run.command = "implode";
    // On failure raw_open has already given its message and closed any file it opened, so
    // raw_finish must not follow.
    if (int status = raw_open(&run, opts)) return status;
    // The compression runs first, as the argument. raw_finish then turns its result into messages
    // and the exit status.
    return raw_finish(&run, dcl_implode_stream(raw_read, &run, raw_write, &run, coding, dict, level));
}
