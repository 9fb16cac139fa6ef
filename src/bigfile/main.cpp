// bigfile: packs a tree into a big-file set, and looks inside a set (list,
// test, extract) without changing it. It shares the layout readers, the
// decoder and the host layer with torvask.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bigfile/before_command.h"
#include "bigfile/commands.h"
#include "bigfile/options.h"
#include "bigfile/out_of_memory.h"
#include "bigfile/report.h"
#include "bigfile/spelling.h"
#include "bigfile/worker_start.h"
#include "host/process.h"

// Where the summaries begin, and how wide a command's usage may be before
// its summary has to begin on the next line.
constexpr int SUMMARY_COLUMN = 21;
constexpr int USAGE_WIDTH = SUMMARY_COLUMN - 4;

static void print_summary_lines(const char *summary) {
    for (const char *p = summary; *p; ++p) {
        putchar(*p);
        if (*p == '\n') printf("%*s", SUMMARY_COLUMN, "");
    }
    putchar('\n');
}

// "l, t and x are short for list, test and extract." from the table.
static void print_aliases() {
    std::string names, commands;
    int n = 0;
    for (const command_alias *a = bigfile_command_aliases; a->name; ++a) ++n;
    for (int i = 0; i < n; ++i) {
        const char *between = i == 0 ? "" : i + 1 == n ? " and " : ", ";
        names += between + std::string(bigfile_command_aliases[i].name);
        commands += between + std::string(bigfile_command_aliases[i].command);
    }
    if (n) printf("%s %s short for %s.\n", names.c_str(), n == 1 ? "is" : "are", commands.c_str());
}

static void print_help() {
    fputs("usage: bigfile [--quiet] COMMAND [arguments]\n\n", stdout);
    for (const command *c = bigfile_commands; c->name; ++c) {
        std::string usage = std::string(c->name) + " " + c->arguments;
        if ((int)usage.size() > USAGE_WIDTH) printf("  %s\n%*s", usage.c_str(), SUMMARY_COLUMN, "");
        else printf("  %-*s  ", USAGE_WIDTH, usage.c_str());
        print_summary_lines(c->summary);
    }
    putchar('\n');
    print_aliases();
    fputs("Without COUNT a set is NAME.000, NAME.001, ... as far as they exist\n"
          "without a gap; NAME may be given as one of them too (GAME.000). A\n"
          "PATTERN selects the entries whose stored path it matches; -x PATTERN\n"
          "leaves out those it matches (pack: the paths below DIR). \"*\" is any\n"
          "run of characters, \"?\" one, \"[a-z]\" one of a set (\"[!a-z]\" one not\n"
          "in it), \"\\\" and \"/\" alike, letters in either case (those of code\n"
          "page 437 too); a pattern that matches a directory takes all below it.\n"
          "Short options may be bundled (-qv), and a long option cut short while\n"
          "it begins no other; -j 0 is one job per CPU, as without -j.\n"
          "\n"
          "Options of every command, which may also come before it:\n"
          "  -q, --quiet        errors alone: no progress display, summary or warning\n"
          "  --raw-names        names byte for byte, not through code page 437\n"
          "\n"
          "\"bigfile help COMMAND\" or \"bigfile COMMAND --help\" tells more (on\n"
          "Windows \"/?\" is \"--help\" too); \"bigfile --version\" prints the\n"
          "version. Exit status: 0 done, 1 a data error, 2 a usage error.\n",
          stdout);
}

// The commands an unknown name may have meant, for "did you mean": the one
// another tool's word stands for, else the nearest spellings; a name in
// capitals as the same in small letters.
static std::string command_hint(const std::string &name) {
    std::string word = name;
    for (char &c : word)
        if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    if (const command *c = find_command(word)) return did_you_mean({c->name}, "\"");
    if (word == "help") return did_you_mean({word}, "\"");
    for (const command_alias *w = bigfile_command_words; w->name; ++w)
        if (word == w->name) return did_you_mean({w->command}, "\"");
    std::vector<std::string> names;
    for (const command *c = bigfile_commands; c->name; ++c) names.push_back(c->name);
    names.push_back("help");
    return did_you_mean(nearest_spellings(word, names), "\"");
}

// Runs COMMAND with the arguments around it (the global options before it
// are the command's own); "help COMMAND" is "COMMAND --help".
static int run_command(const std::string &name, int argc, char **argv, int at) {
    bool help = name == "help";
    std::string meant = help ? argv[at + 1] : name;
    const command *c = find_command(meant);
    if (!c) return usage_error(nullptr, "unknown command \"" + meant + "\"" + command_hint(meant));
    static char help_option[] = "--help";
    std::vector<char *> rest(argv + 1, argv + at);
    if (help) rest.push_back(help_option);
    else rest.insert(rest.end(), argv + at + 1, argv + argc);
    rest.push_back(nullptr);
    return c->run((int)rest.size() - 1, rest.data());
}

static int run(int argc, char **argv) {
    out_of_memory_catch();
    workers_bound_memory();
    host_command_line(&argc, &argv, HOST_NAMES_UTF8);
    // "/?" asks for help where the system's own programs take it so, before
    // a command ("bigfile /?") or after one ("bigfile extract /?").
    static char help[] = "--help";
    for (int i = 1; i < argc && strcmp(argv[i], "--") != 0; ++i)
        if (host_asks_for_help(argv[i])) argv[i] = help;
    std::string error;
    const char *own = nullptr;
    int refused = -1;
    int at = skip_global_options(argc, argv, 1, &own, &error, &refused);
    if (at < 0) {
        const command *named = nullptr;
        std::string advice = before_command_advice(argc, argv, refused, error, &named);
        return usage_error(named ? named->name : nullptr, advice);
    }
    if (at >= argc) return usage_error(nullptr, "no command given");
    std::string name = argv[at];
    if ((own && strcmp(own, "help") == 0) || (name == "help" && (at + 1 >= argc || strcmp(argv[at + 1], "help") == 0))) {
        print_help();
        return 0;
    }
    if (own) {
        printf("bigfile %s\n", BIGFILE_VERSION);
        return 0;
    }
    return run_command(name, argc, argv, at);
}

int main(int argc, char **argv) { return standard_output_finish(run(argc, argv)); }
