/*
 * Turns command-line arguments into options and positional arguments, and checks numbers given as
 * text. take_option reads a single option for both parse_options, which handles a command's
 * arguments, and skip_global_options, which handles those before the command. Failures come back
 * as text in *error and nothing is printed here, so the caller decides how to report them.
 */
#include "bigfile/options.h"

#include <thread>

#include "bigfile/report.h"

const option_def global_options[] = {{"quiet", 'q', false}, {"raw-names", 0, false}, {nullptr, 0, false}};

// Looks up by short letter when `alias` is not 0, else by long name. Options without a letter have
// alias 0 and so can't match a letter.
static const option_def *find_in(const option_def *defs, const std::string &name, char alias) {
    for (const option_def *s = defs; s->name; ++s)
        if (alias ? s->alias == alias : name == s->name) return s;
    return nullptr;
}

// A command's own tables first, then the global options.
static const option_def *find(std::initializer_list<const option_def *> tables, const std::string &name,
                              char alias) {
    // The first match wins, so a command may define a global option again, as pack does with
    // "quiet", and its own entry is the one used.
    for (const option_def *defs : tables)
        if (const option_def *s = find_in(defs, name, alias)) return s;
    return find_in(global_options, name, alias);
}

// One option argument at argv[*i]: its definition and value, *i moved past
// a value taken from the next argument. Null with *error when it is unknown
// or its value is missing.
static const option_def *take_option(int argc, char **argv, int *i, std::initializer_list<const option_def *> tables,
                                     std::string *value, std::string *error) {
    // Callers have checked with is_option that there are at least two characters, so arg[1] can be
    // read.
    std::string arg = argv[*i];
    const option_def *def;
    bool has_value = false;
    if (arg[1] == '-') {
        std::string name = arg.substr(2);
        // Splits at the first "=", so "--exclude=a=b" gives the value "a=b". "--exclude=" gives an
        // empty value and does not take the next argument.
        size_t eq = name.find('=');
        if (eq != std::string::npos) {
            *value = name.substr(eq + 1);
            name = name.substr(0, eq);
            has_value = true;
        }
        def = find(tables, name, 0);
        if (!def) {
            *error = "unknown option '--" + name + "'";
            return nullptr;
        }
        if (has_value && !def->takes_value) {
            *error = "option '--" + name + "' takes no value";
            return nullptr;
        }
    } else {
        def = find(tables, "", arg[1]);
        if (!def) {
            *error = "unknown option '" + arg.substr(0, 2) + "'";
            return nullptr;
        }
        // The rest of a short option is its value: "-n3" gives "3". Flags can't be run together,
        // so "-qh" is refused as unknown.
        if (arg.size() > 2) {
            if (!def->takes_value) {
                *error = "unknown option '" + arg + "'";
                return nullptr;
            }
            *value = arg.substr(2);
            has_value = true;
        }
    }
    if (def->takes_value && !has_value) {
        // The next argument is taken whatever it looks like: in "-x -a" the value is "-a".
        if (*i + 1 >= argc) {
            *error = std::string("option '--") + def->name + "' needs a value";
            return nullptr;
        }
        *value = argv[++*i];
    }
    return def;
}

// A lone "-" is a positional argument, while "-5" counts as an option.
static bool is_option(const std::string &arg) { return arg.size() >= 2 && arg[0] == '-'; }

bool parse_options(int argc, char **argv, int first, std::initializer_list<const option_def *> tables,
                   parsed_options *out, std::string *error) {
    bool options_ended = false;
    for (int i = first; i < argc; ++i) {
        std::string arg = argv[i];
        if (options_ended || !is_option(arg)) {
            out->positional.push_back(arg);
            continue;
        }
        // Only the first "--" is dropped; a later one is positional.
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        std::string value;
        const option_def *def = take_option(argc, argv, &i, tables, &value, error);
        if (!def) return false;
        // Stored under the long name, so "-j 2" and "--jobs 2" fill the same slot.
        out->given[def->name] = value;
        out->every[def->name].push_back(value);
    }
    return true;
}

int skip_global_options(int argc, char **argv, int first, std::string *error) {
    int i = first;
    for (; i < argc && is_option(argv[i]); ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h" || arg == "--version") break;  // the tool's own
        std::string value;
        std::string unknown;
        // With no tables passed, only the global options are known. `arg` was copied before the
        // call because `i` may move on to a value.
        if (arg == "--" || !take_option(argc, argv, &i, {}, &value, &unknown)) {
            *error = "'" + arg + "' cannot come before the command";
            return -1;
        }
    }
    return i;
}

bool parse_number(const std::string &text, unsigned long long low, unsigned long long high,
                  unsigned long long *value) {
    // Nineteen digits at most: even 9999999999999999999 is below 2^64, so the loop can't overflow.
    // On failure *value is left alone.
    if (text.empty() || text.size() > 19) return false;
    unsigned long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (unsigned long long)(c - '0');
    }
    if (v < low || v > high) return false;
    *value = v;
    return true;
}

bool parse_jobs(const parsed_options &opts, unsigned *jobs, std::string *error) {
    // The library may return 0 when it can't tell the number of CPUs; one job is used then.
    unsigned cpus = std::thread::hardware_concurrency();
    *jobs = cpus == 0 ? 1 : cpus;
    if (!opts.has("jobs")) return true;
    unsigned long long n = 0;
    // The length check refuses long runs of leading zeros: "0012" is taken as 12, but "00012" is
    // an error although its value is in range.
    if (!parse_number(opts.given.at("jobs"), 1, 9999, &n) || opts.given.at("jobs").size() > 4) {
        *error = "--jobs \"" + printable(opts.given.at("jobs")) + "\": give a number of jobs from 1 to 9999";
        return false;
    }
    *jobs = (unsigned)n;
    return true;
}
