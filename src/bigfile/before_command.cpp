#include "bigfile/before_command.h"

#include <cstring>
#include <vector>

#include "bigfile/commands.h"
#include "bigfile/options.h"
#include "bigfile/spelling.h"

// An argument as a POSIX shell takes it back: as it is when nothing in it
// is the shell's, else in single quotes.
static std::string shell_word(const std::string &arg) {
    static const char plain[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_@%+=:,./-";
    if (!arg.empty() && arg.find_first_not_of(plain) == std::string::npos) return arg;
    std::string out = "'";
    for (char c : arg) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    out += '\'';
    return out;
}

// "bigfile" and the arguments at `order`, each as the shell takes it.
static std::string line_of(char **argv, const std::vector<int> &order) {
    std::string line = "bigfile";
    for (int i : order) {
        line += ' ';
        line += shell_word(argv[i]);
    }
    return line;
}

std::string before_command_advice(int argc, char **argv, int refused, const std::string &error,
                                  const command **named) {
    *named = nullptr;
    std::string arg = argv[refused];
    // A slip in one of every command's options is told as that.
    if (arg == "--" || error.find("; did you mean") != std::string::npos) return error;
    // The command the options before it are all options of: the line with
    // them after it.
    std::string unknown;
    for (int at = refused + 1; at < argc; ++at) {
        const command *c = find_command(argv[at]);
        if (!c || !c->options || !options_only(argv, refused, at, c->options, &unknown)) continue;
        *named = c;
        std::vector<int> order;
        for (int i = 1; i < refused; ++i) order.push_back(i);
        order.push_back(at);
        for (int i = refused; i < argc; ++i)
            if (i != at) order.push_back(i);
        return error + did_you_mean({line_of(argv, order)}, "\"");
    }
    for (int at = refused + 1; at < argc && !*named; ++at) *named = find_command(argv[at]);
    if (!*named) return error + ", and no command follows it";
    const command *c = *named;
    if (!c->options || options_only(argv, refused, refused + 1, c->options, &unknown) ||
        unknown.rfind("unknown option", 0) != 0)
        return error + ": give " + c->name + "'s options after it";
    // An option no command here has: the line without it, where nothing
    // else stands between it and the command.
    std::string told = error + ", nor is it an option of " + c->name;
    size_t hint = unknown.find("; did you mean");
    if (hint != std::string::npos) return told + unknown.substr(hint);
    bool one = arg.compare(0, 2, "--") == 0 || arg.size() == 2;
    if (!one || refused + 1 >= argc || find_command(argv[refused + 1]) != c) return told;
    std::vector<int> order;
    for (int i = 1; i < argc; ++i)
        if (i != refused) order.push_back(i);
    return told + did_you_mean({line_of(argv, order)}, "\"");
}
