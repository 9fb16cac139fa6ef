/*
 * Turns a command line into options and positional arguments by tables of definitions, and checks
 * the values that come out. take_options reads one argument, with its value if that stands in the
 * next, and moves the caller's index past it. Three walks are built on it: parse_with collects
 * everything for a command, options_only tests whether a range holds nothing but options, and
 * skip_global_options finds where the command begins. The checks at the end work on what
 * parse_with collected, and like the parsers return false with a message in *error.
 */
#include "bigfile/options.h"

#include <thread>

#include "bigfile/report.h"
#include "bigfile/spelling.h"

// The row with a null name ends a table, and every_option's loop relies on it. A letter of 0 means
// no short spelling: no character of an argument equals it.
const option_def global_options[] = {{"quiet", 'q', false}, {"raw-names", 0, false}, {nullptr, 0, false}};

// A command's own tables first, then the global options: every definition
// an argument may name, each once. A long name may come again with another
// letter, a second short spelling of it ("-d" beside "-C").
using option_tables = std::vector<const option_def *>;

// The order matters: find_short takes the first row that fits, so a command's own letter wins over
// a global option's.
static std::vector<const option_def *> every_option(const option_tables &tables) {
    std::vector<const option_def *> all;
    auto add = [&all](const option_def *defs) {
        for (const option_def *s = defs; s->name; ++s) {
            bool seen = false;
            for (const option_def *a : all) seen = seen || (std::string(a->name) == s->name && a->alias == s->alias);
            if (!seen) all.push_back(s);
        }
    };
    for (const option_def *defs : tables) add(defs);
    add(global_options);
    return all;
}

// A long name as given: the option of that name, else the one option whose
// name it begins (as getopt_long takes "--js" for "--json"). Null with
// *error when it names none, or begins more than one.
static const option_def *find_long(const std::vector<const option_def *> &all, const std::string &name,
                                   std::string *error) {
    std::vector<const option_def *> begun;
    for (const option_def *s : all) {
        // An exact name wins at once, even when it also begins a longer one: with "raw" and
        // "raw-names" defined, "--raw" is not ambiguous.
        if (name == s->name) return s;
        bool named = false;  // by a row before, with another letter
        // Without this, an option with two rows for its two letters would make its own
        // abbreviation ambiguous.
        for (const option_def *b : begun) named = named || std::string(b->name) == s->name;
        // An empty name, as in "--=x", begins every name, so it is kept out and ends as an unknown
        // option.
        if (!named && !name.empty() && std::string(s->name).compare(0, name.size(), name) == 0) begun.push_back(s);
    }
    if (begun.size() == 1) return begun[0];
    if (begun.empty()) {
        std::vector<std::string> names;
        for (const option_def *s : all) names.push_back(s->name);  // nearest_spellings names each once
        std::vector<std::string> nearest = nearest_spellings(name, names);
        for (std::string &n : nearest) n = "--" + n;
        *error = "unknown option '--" + name + "'" + did_you_mean(nearest, "'");
        return nullptr;
    }
    *error = "option '--" + name + "' is ambiguous (";
    for (size_t i = 0; i < begun.size(); ++i) *error += std::string(i == 0 ? "" : ", ") + "--" + begun[i]->name;
    *error += ")";
    return nullptr;
}

static const option_def *find_short(const std::vector<const option_def *> &all, char letter) {
    for (const option_def *s : all)
        if (s->alias == letter) return s;
    return nullptr;
}

// The short option in the other case, the likeliest slip for a letter.
static std::string short_hint(const std::vector<const option_def *> &all, char letter) {
    // Swaps the case of an ASCII letter, so "-Q" leads to "-q" where that exists; any other
    // character gives 0 and no hint.
    char other = letter >= 'a' && letter <= 'z' ? (char)(letter - 'a' + 'A')
                 : letter >= 'A' && letter <= 'Z' ? (char)(letter - 'A' + 'a')
                                                  : 0;
    if (!other || !find_short(all, other)) return "";
    return did_you_mean({std::string("-") + other}, "'");
}

// The options in argv[*i]: one long option ("--name", "--name=value",
// "--name value"), or short letters bundled ("-qv", "-j4", "-qj 4": a
// letter that takes a value takes the rest of the argument, or else the
// next one). *i is moved past a value taken from the next argument. False
// with *error when one is unknown or its value is missing.
static bool take_options(int argc, char **argv, int *i, const option_tables &tables, std::vector<option_given> *out,
                         std::string *error) {
    // The caller has checked is_option and dealt with a bare "--", which would be read here as a
    // long option with an empty name.
    std::vector<const option_def *> all = every_option(tables);
    std::string arg = argv[*i];
    if (arg[1] == '-') {
        std::string name = arg.substr(2), value;
        // Split at the first "=", so "--name=a=b" has the value "a=b". "--name=" has a value too,
        // an empty one, and takes nothing from the next argument.
        size_t eq = name.find('=');
        bool has_value = eq != std::string::npos;
        if (has_value) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const option_def *def = find_long(all, name, error);
        if (!def) return false;
        if (has_value && !def->takes_value) {
            *error = std::string("option '--") + def->name + "' takes no value";
            return false;
        }
        // An optional value counts only when attached with "=". Without one the next argument is
        // left alone and the value recorded is empty.
        if (def->takes_value && !has_value && !def->value_optional) {
            if (*i + 1 >= argc) {
                *error = std::string("option '--") + def->name + "' needs a value";
                return false;
            }
            // The next argument is the value whatever it looks like, even when it begins with "-".
            value = argv[++*i];
        }
        out->push_back({def, value});
        return true;
    }
    for (size_t at = 1; at < arg.size(); ++at) {
        const option_def *def = find_short(all, arg[at]);
        if (!def) {
            *error = "unknown option '-" + std::string(1, arg[at]) + "'";
            if (arg.size() > 2) *error += " in '" + arg + "'";
            *error += short_hint(all, arg[at]);
            return false;
        }
        if (!def->takes_value) {
            out->push_back({def, ""});
            continue;
        }
        // The rest of the bundle is the value, not more letters: in "-qj4" q is recorded first,
        // then j with "4".
        if (at + 1 < arg.size()) {
            out->push_back({def, arg.substr(at + 1)});
            return true;
        }
        if (*i + 1 >= argc) {
            *error = std::string("option '--") + def->name + "' needs a value";
            return false;
        }
        out->push_back({def, argv[++*i]});
        return true;
    }
    return true;
}

// A lone "-" is a positional argument. "--" passes as an option, so the callers test for it
// themselves.
static bool is_option(const std::string &arg) { return arg.size() >= 2 && arg[0] == '-'; }

// Options and positional arguments may be mixed in any order until "--"; after it everything is
// positional, a second "--" included.
static bool parse_with(int argc, char **argv, int first, const option_tables &tables, parsed_options *out,
                       std::string *error) {
    bool options_ended = false;
    for (int i = first; i < argc; ++i) {
        std::string arg = argv[i];
        if (options_ended || !is_option(arg)) {
            out->positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            options_ended = true;
            continue;
        }
        // Collected apart, so that a bundle with a bad letter in it adds none of its good ones to
        // *out.
        std::vector<option_given> taken;
        if (!take_options(argc, argv, &i, tables, &taken, error)) return false;
        for (const option_given &o : taken) {
            // Both maps go by the long name, whichever spelling was used. After "--jobs 2 --jobs
            // 4", `given` holds "4" and `every` holds "2" and "4".
            out->given[o.def->name] = o.value;
            out->every[o.def->name].push_back(o.value);
        }
    }
    return true;
}

// The tables of a list that ends with a null.
static option_tables tables_of(const option_def *const *list) {
    option_tables tables;
    for (; *list; ++list) tables.push_back(*list);
    return tables;
}

bool parse_options(int argc, char **argv, int first, const option_def *const *tables, parsed_options *out,
                   std::string *error) {
    return parse_with(argc, argv, first, tables_of(tables), out, error);
}

// `last` stands in for argc, so an option just before it cannot take its value from beyond the
// range. *error tells the two failures apart: it stays empty for an argument that is no option or
// is "--", and is filled for a bad option. An empty range passes.
bool options_only(char **argv, int first, int last, const option_def *const *list, std::string *error) {
    option_tables tables = tables_of(list);
    error->clear();
    for (int i = first; i < last; ++i) {
        std::vector<option_given> taken;
        if (!is_option(argv[i]) || std::string(argv[i]) == "--" || !take_options(last, argv, &i, tables, &taken, error))
            return false;
    }
    return true;
}

bool parse_options(int argc, char **argv, int first, std::initializer_list<const option_def *> tables,
                   parsed_options *out, std::string *error) {
    return parse_with(argc, argv, first, tables, out, error);
}

// The tool's own options, which stand where the command would.
static const option_def tool_options[] = {{"help", 'h', false}, {"version", 0, false}, {nullptr, 0, false}};

// Returns the index of the first argument that is no option, which is argc when there is none. For
// a tool option it returns that argument's index with *own set, and on failure -1. The options
// stepped over are checked but their values are not handed back.
int skip_global_options(int argc, char **argv, int first, const char **own, std::string *error, int *refused) {
    *own = nullptr;
    int i = first;
    for (; i < argc && is_option(argv[i]); ++i) {
        std::string arg = argv[i];
        std::vector<option_given> taken;
        std::string unknown;
        // take_options may move i on to a value, while the caller is told where the option itself
        // stands.
        int at = i;
        if (arg == "--" || !take_options(argc, argv, &i, {tool_options}, &taken, &unknown)) {
            *error = "'" + arg + "' cannot come before the command";
            // Only the hint is kept from take_options' message, and it is found by its wording:
            // other words there would drop it here.
            size_t hint = unknown.find("; did you mean");
            if (hint != std::string::npos) *error += unknown.substr(hint);
            if (refused) *refused = at;
            return -1;
        }
        // Comparing the name pointers is enough, as each definition taken points into the table
        // itself. In "-qh" q is passed over and h found.
        for (const option_given &o : taken)
            if (o.def->name == tool_options[0].name || o.def->name == tool_options[1].name) {
                *own = o.def->name;
                return at;
            }
    }
    return i;
}

bool parse_number(const std::string &text, unsigned long long low, unsigned long long high,
                  unsigned long long *value) {
    // Nineteen digits come to less than 10^19, which fits in 64 bits, so the sum below cannot
    // wrap. Leading zeros count towards the limit. *value is set only on success.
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

bool check_path_options(const parsed_options &opts, std::initializer_list<path_option> names, std::string *error) {
    // An option may be present and yet empty, as "--name=" leaves it; one not given passes.
    for (const path_option &o : names)
        if (opts.has(o.name) && opts.given.at(o.name).empty()) {
            *error = std::string("--") + o.name + " needs " + o.what + ", not an empty name";
            return false;
        }
    return true;
}

bool check_path_arguments(const std::vector<std::string> &args, const std::string &what, std::string *error) {
    for (const std::string &a : args)
        if (a.empty()) {
            *error = what + " may not be an empty name";
            return false;
        }
    return true;
}

bool check_pattern_arguments(const std::vector<std::string> &patterns, std::string *error) {
    for (const std::string &p : patterns)
        if (p.empty()) {
            *error = "PATTERN may not be empty: it would match no entry";
            return false;
        }
    return true;
}

bool parse_jobs(const parsed_options &opts, unsigned *jobs, std::string *error) {
    // hardware_concurrency may return 0 when the count is unknown, which becomes one job.
    unsigned cpus = std::thread::hardware_concurrency();
    *jobs = cpus == 0 ? 1 : cpus;
    if (!opts.has("jobs")) return true;
    unsigned long long n = 0;
    // The length is checked besides the range because leading zeros do not change the number:
    // "00008" is 8, yet refused.
    if (!parse_number(opts.given.at("jobs"), 0, 9999, &n) || opts.given.at("jobs").size() > 4) {
        *error = "--jobs \"" + printable(opts.given.at("jobs")) +
                 "\": give a number of jobs from 1 to 9999, or 0 for one per CPU";
        return false;
    }
    // 0 leaves the count set above: with 8 CPUs, "--jobs 0" gives 8 and "--jobs 3" gives 3.
    if (n > 0) *jobs = (unsigned)n;
    return true;
}
