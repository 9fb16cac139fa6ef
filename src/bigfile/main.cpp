// bigfile: packs a tree into a big-file set, and looks inside a set (list,
// test, extract) without changing it. It shares the layout readers, the
// decoder and the host layer with torvask.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bigfile/commands.h"
#include "bigfile/options.h"
#include "bigfile/out_of_memory.h"
#include "bigfile/report.h"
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

static void print_help() {
    fputs("usage: bigfile [--quiet] COMMAND [arguments]\n\n", stdout);
    for (const command *c = bigfile_commands; c->name; ++c) {
        std::string usage = std::string(c->name) + " " + c->arguments;
        if ((int)usage.size() > USAGE_WIDTH) printf("  %s\n%*s", usage.c_str(), SUMMARY_COLUMN, "");
        else printf("  %-*s  ", USAGE_WIDTH, usage.c_str());
        print_summary_lines(c->summary);
    }
    fputs("\n"
          "Without COUNT a set is NAME.000, NAME.001, ... as far as they exist\n"
          "without a gap. A PATTERN selects the entries whose stored path it\n"
          "matches (\"*\" any run of characters, \"?\" one, \"\\\" and \"/\" alike,\n"
          "in any case); -x PATTERN leaves the entries it matches out.\n"
          "\n"
          "Options of every command, which may also come before it:\n"
          "  -q, --quiet        errors alone: no progress display and no summary\n"
          "  --raw-names        names byte for byte, not through code page 437\n"
          "\n"
          "\"bigfile COMMAND --help\" tells more (on Windows \"/?\" is \"--help\" too);\n"
          "\"bigfile --version\" prints the version. Exit status: 0 done, 1 a data\n"
          "error, 2 a usage error.\n",
          stdout);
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
    int at = skip_global_options(argc, argv, 1, &error);
    if (at < 0) return usage_error(nullptr, error);
    if (at >= argc) return usage_error(nullptr, "no command given");
    std::string name = argv[at];
    if (name == "--help" || name == "-h" || name == "help") {
        print_help();
        return 0;
    }
    if (name == "--version") {
        printf("bigfile %s\n", BIGFILE_VERSION);
        return 0;
    }
    // The command takes the global options given before it as its own.
    std::vector<char *> rest(argv + 1, argv + at);
    rest.insert(rest.end(), argv + at + 1, argv + argc);
    rest.push_back(nullptr);
    for (const command *c = bigfile_commands; c->name; ++c)
        if (name == c->name) return c->run((int)rest.size() - 1, rest.data());
    return usage_error(nullptr, "unknown command \"" + name + "\"");
}

int main(int argc, char **argv) { return standard_output_finish(run(argc, argv)); }
