#include "bigfile/options.h"

#include <cstring>

static const option_def *find_long(const option_def *defs, const std::string &name) {
    for (const option_def *s = defs; s->name; ++s)
        if (name == s->name) return s;
    return nullptr;
}

static const option_def *find_short(const option_def *defs, char alias) {
    for (const option_def *s = defs; s->name; ++s)
        if (s->alias && s->alias == alias) return s;
    return nullptr;
}

bool parse_options(int argc, char **argv, int first, const option_def *defs, parsed_options *out,
                   std::string *error) {
    bool options_ended = false;
    for (int i = first; i < argc; ++i) {
        std::string arg = argv[i];
        if (options_ended || arg.size() < 2 || arg[0] != '-') {
            out->positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        const option_def *def;
        std::string value;
        bool has_value = false;
        if (arg[1] == '-') {
            std::string name = arg.substr(2);
            size_t eq = name.find('=');
            if (eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
                has_value = true;
            }
            def = find_long(defs, name);
            if (!def) {
                *error = "unknown option '--" + name + "'";
                return false;
            }
            if (has_value && !def->takes_value) {
                *error = "option '--" + name + "' takes no value";
                return false;
            }
        } else {
            def = find_short(defs, arg[1]);
            if (!def) {
                *error = "unknown option '" + arg.substr(0, 2) + "'";
                return false;
            }
            if (arg.size() > 2) {
                if (!def->takes_value) {
                    *error = "unknown option '" + arg + "'";
                    return false;
                }
                value = arg.substr(2);
                has_value = true;
            }
        }
        if (def->takes_value && !has_value) {
            if (i + 1 >= argc) {
                *error = std::string("option '--") + def->name + "' needs a value";
                return false;
            }
            value = argv[++i];
        }
        out->given[def->name] = value;
        out->every[def->name].push_back(value);
    }
    return true;
}

bool parse_number(const std::string &text, unsigned long long low, unsigned long long high,
                  unsigned long long *value) {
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
