// The command line of one command: options ("--name", "--name=value",
// "--name value", short aliases such as "-C DIR") and positional arguments
// in any order; "--" ends the options.
#pragma once
#include <map>
#include <string>
#include <vector>

struct option_def {
    const char *name;   // long name without "--"
    char alias;         // short letter, or 0
    bool takes_value;
};

struct parsed_options {
    std::vector<std::string> positional;
    std::map<std::string, std::string> given;  // long name -> value ("" for a flag)
    std::map<std::string, std::vector<std::string>> every;  // long name -> each value given, in order
    bool has(const char *name) const { return given.count(name) != 0; }
};

// Parses argv[first..argc); false with *error set on an unknown option or a
// missing value. The table ends with an entry whose name is null.
bool parse_options(int argc, char **argv, int first, const option_def *defs, parsed_options *out,
                   std::string *error);

// A decimal number without sign, spaces or anything after it, within
// [low, high]; false otherwise.
bool parse_number(const std::string &text, unsigned long long low, unsigned long long high,
                  unsigned long long *value);
