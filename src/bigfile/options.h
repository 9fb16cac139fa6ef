// The command line of one command: options ("--name", "--name=value",
// "--name value", a long name shortened while it begins no other, short
// aliases such as "-C DIR", "-CDIR", bundled as "-qv") and positional
// arguments in any order; "--" ends the options. The global options (--quiet and
// --raw-names) are taken by every command, and may also stand before it.
#pragma once
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// A long name may have a second row with another letter: a second short
// spelling of the option, as another archiver spells it.
struct option_def {
    const char *name;   // long name without "--"
    char alias;         // short letter, or 0
    bool takes_value;
    // With takes_value: the value may be left out ("--name" alone gives
    // ""), and is then given only as "--name=value".
    bool value_optional = false;
};

struct option_given {
    const option_def *def;
    std::string value;
};

struct parsed_options {
    std::vector<std::string> positional;
    std::map<std::string, std::string> given;  // long name -> value ("" for a flag)
    std::map<std::string, std::vector<std::string>> every;  // long name -> each value given, in order
    bool has(const char *name) const { return given.count(name) != 0; }
};

// The options of every command; ends with an entry whose name is null.
extern const option_def global_options[];

// Parses argv[first..argc) against the tables, each ending with an entry
// whose name is null, and then the global options; false with *error set on
// an unknown option (with the nearest spelling), an ambiguous abbreviation
// (with the options it begins) or a missing value. An option given again adds its
// value to `every`; `given` keeps the last.
bool parse_options(int argc, char **argv, int first, std::initializer_list<const option_def *> tables,
                   parsed_options *out, std::string *error);
inline bool parse_options(int argc, char **argv, int first, const option_def *defs, parsed_options *out,
                          std::string *error) {
    return parse_options(argc, argv, first, {defs}, out, error);
}
// The same with the tables in a list that ends with a null (a command's,
// commands.h).
bool parse_options(int argc, char **argv, int first, const option_def *const *tables, parsed_options *out,
                   std::string *error);

// Whether argv[first..last) are options of the tables (a list that ends
// with a null) with their values, none a positional argument or "--";
// false with *error when one is not an option of theirs ("" for an
// argument that is no option at all).
bool options_only(char **argv, int first, int last, const option_def *const *tables, std::string *error);

// The tool's own arguments before the command: the index of the first one
// that is not a global option (with the value it takes), or -1 with *error
// for an option that is not one. *own is "help" or "version" when that
// index holds one of the tool's own options (--help, -h, --version, or a
// prefix: --vers), else null. With -1, *refused (when given) is the index
// of the argument refused.
int skip_global_options(int argc, char **argv, int first, const char **own, std::string *error,
                        int *refused = nullptr);

// A decimal number without sign, spaces or anything after it, within
// [low, high]; false otherwise.
bool parse_number(const std::string &text, unsigned long long low, unsigned long long high,
                  unsigned long long *value);

// A path given as "" would reach the system as no file at all, and the
// messages as no name: each command refuses it as a usage error that says
// so. For the options, "--NAME needs WHAT, not an empty name" of the first
// of `names` given as "" (where given again, the value used: the last).
struct path_option {
    const char *name;  // long name without "--"
    const char *what;  // "a directory"
};
bool check_path_options(const parsed_options &opts, std::initializer_list<path_option> names, std::string *error);
// For the arguments, "WHAT may not be an empty name" when one of `args` is "".
bool check_path_arguments(const std::vector<std::string> &args, const std::string &what, std::string *error);
// A PATTERN given as "" matches no entry: most likely a script's empty
// variable, so each command that takes PATTERNs refuses it as a usage error.
bool check_pattern_arguments(const std::vector<std::string> &patterns, std::string *error);

// --jobs (-j) N, a whole number from 1 to 9999; without it, or with 0, one
// per online CPU. False with *error for any other value.
bool parse_jobs(const parsed_options &opts, unsigned *jobs, std::string *error);
