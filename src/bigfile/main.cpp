// bigfile: packs a tree into a big-file set, and looks inside a set (list,
// test, extract) without changing it. It shares the layout readers, the
// decoder and the host layer with torvask.
#include <cstdio>
#include <string>

#include "bigfile/commands.h"

// Where the summaries begin, and how wide a command's usage may be before
// its summary has to follow it after two spaces.
constexpr int SUMMARY_COLUMN = 21;
constexpr int USAGE_WIDTH = SUMMARY_COLUMN - 4;

static void print_help() {
    fputs("usage: bigfile COMMAND [arguments]\n\n", stdout);
    for (const command *c = bigfile_commands; c->name; ++c) {
        std::string usage = std::string(c->name) + " " + c->arguments;
        printf("  %-*s  ", USAGE_WIDTH, usage.c_str());
        for (const char *p = c->summary; *p; ++p) {
            putchar(*p);
            if (*p == '\n') printf("%*s", SUMMARY_COLUMN, "");
        }
        putchar('\n');
    }
    fputs("\n"
          "Without COUNT a set is NAME.000, NAME.001, ... as far as they exist\n"
          "without a gap. \"bigfile COMMAND --help\" tells more;\n"
          "\"bigfile --version\" prints the version.\n"
          "Exit status: 0 done, 1 a data error, 2 a usage error.\n",
          stdout);
}

int main(int argc, char **argv) {
    if (argc < 2) return usage_error(nullptr, "no command given");
    std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        print_help();
        return 0;
    }
    if (name == "--version") {
        printf("bigfile %s\n", BIGFILE_VERSION);
        return 0;
    }
    for (const command *c = bigfile_commands; c->name; ++c)
        if (name == c->name) return c->run(argc - 2, argv + 2);
    return usage_error(nullptr, "unknown command \"" + name + "\"");
}
