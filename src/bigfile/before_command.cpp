#include "bigfile/before_command.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "bigfile/commands.h"
#include "bigfile/options.h"
#include "bigfile/report.h"
#include "bigfile/spelling.h"

// An argument as a shell takes it back: as it is when nothing in it is the
// shell's, else in single quotes; one holding a byte a message would show
// escaped (a control, a byte of no character) in $'...', each such byte as
// \xHH or its letter, so that the line shown is the line to type.
static std::string shell_word(const std::string &arg) {
    static const char plain[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_@%+=:,./-";
    if (!arg.empty() && arg.find_first_not_of(plain) == std::string::npos) return arg;
    bool escapes = printable(arg) != arg;
    std::string out(escapes ? "$'" : "'");
    for (unsigned char c : arg) {
        char esc[8] = {(char)c, 0};
        if (!escapes) {
            if (c == '\'') snprintf(esc, sizeof esc, "'\\''");
        } else if (c == '\'' || c == '\\') {
            snprintf(esc, sizeof esc, "\\%c", c);
        } else if (c == '\n' || c == '\t' || c == '\r') {
            snprintf(esc, sizeof esc, "\\%c", c == '\n' ? 'n' : c == '\t' ? 't' : 'r');
        } else if (c < 0x20 || c >= 0x7F) {
            snprintf(esc, sizeof esc, "\\x%02X", c);
        }
        out += esc;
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

// The line without the argument at `refused` offered, where it is one
// option alone and nothing else stands between it and command C; "" when
// not.
static std::string line_without(int argc, char **argv, int refused, const command *c) {
    std::string arg = argv[refused];
    bool one = arg.compare(0, 2, "--") == 0 || arg.size() == 2;
    if (!c || !one || refused + 1 >= argc || find_command(argv[refused + 1]) != c) return "";
    std::vector<int> order;
    for (int i = 1; i < argc; ++i)
        if (i != refused) order.push_back(i);
    return did_you_mean({line_of(argv, order)}, "\"");
}

// What command C's options say of the argument at `at` alone: "" when it
// is one of them.
static std::string own_error(char **argv, int at, const command *c) {
    std::string error = "unknown option";
    if (c->options) options_only(argv, at, at + 1, c->options, &error);
    return error;
}

static bool is_unknown(const std::string &error) { return error.rfind("unknown option", 0) == 0; }

std::string before_command_advice(int argc, char **argv, int refused, const std::string &error,
                                  const command **named) {
    *named = nullptr;
    std::string arg = argv[refused];
    // A slip in one of every command's options is told as that.
    if (arg == "--") return error;
    size_t slip = error.find("; did you mean");
    if (slip != std::string::npos) return "unknown option '" + arg.substr(0, arg.find('=')) + "'" + error.substr(slip);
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
    // What the commands say of it alone, the one named first: an option no
    // command has is unknown, and one given a value it does not take is
    // told that, wherever it may stand.
    const command *knows = nullptr;
    std::string said, first_said;
    if (*named && !is_unknown(said = own_error(argv, refused, *named))) knows = *named;
    for (const command *c = bigfile_commands; c->name && !knows; ++c) {
        std::string e = own_error(argv, refused, c);
        if (c == bigfile_commands) first_said = e;
        if (!is_unknown(e)) {
            knows = c;
            said = e;
        }
    }
    if (knows && (knows == *named || !*named) && said.find("takes no value") != std::string::npos) return said;
    if (!knows) {
        // The named command's hint, or the line without it.
        std::string told = *named ? said : first_said;
        size_t hint = told.find("; did you mean");
        if (hint != std::string::npos && *named) return told;
        return told.substr(0, hint) + line_without(argc, argv, refused, *named);
    }
    if (!*named) return error + ", and no command follows it";
    const command *c = *named;
    if (!c->options || options_only(argv, refused, refused + 1, c->options, &unknown) ||
        unknown.rfind("unknown option", 0) != 0)
        return error + ": give " + c->name + "'s options after it";
    // Another command's option: the nearest of this one's, or the line
    // without it.
    std::string told = error + ", nor is it an option of " + c->name;
    size_t hint = unknown.find("; did you mean");
    if (hint != std::string::npos) return told + unknown.substr(hint);
    return told + line_without(argc, argv, refused, c);
}
