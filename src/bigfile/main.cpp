// bigfile: packs a tree into a big-file set, and looks inside a set (list,
// test, extract) without changing it. It shares the layout readers, the
// decoder and the host layer with torvask.
#include <cstdio>
#include <cstring>
#include <string>

#include "bigfile/commands.h"

static const char main_help[] =
    "usage: bigfile COMMAND [arguments]\n"
    "\n"
    "  pack NAME DIR      pack the tree below DIR into NAME.000, NAME.001, ...\n"
    "  list NAME [COUNT]  list the entries, directories and totals of a set\n"
    "  test NAME [COUNT]  decode every entry to nowhere and report failures\n"
    "  extract NAME [COUNT] [-C DIR]  write the tree as torvask would,\n"
    "                     leaving the set as it is\n"
    "\n"
    "Without COUNT a set is NAME.000, NAME.001, ... as far as they exist\n"
    "without a gap. \"bigfile COMMAND --help\" tells more.\n"
    "Exit status: 0 done, 1 a data error, 2 a usage error.\n";

int usage_error(const char *command, const std::string &message) {
    fprintf(stderr, "bigfile: %s\n", message.c_str());
    if (command) fprintf(stderr, "Try \"bigfile %s --help\".\n", command);
    else fputs("Try \"bigfile --help\".\n", stderr);
    return EXIT_USAGE;
}

int main(int argc, char **argv) {
    if (argc < 2) return usage_error(nullptr, "no command given");
    std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        fputs(main_help, stdout);
        return 0;
    }
    if (command == "--version") {
        printf("bigfile %s\n", BIGFILE_VERSION);
        return 0;
    }
    int rest = argc - 2;
    char **args = argv + 2;
    if (command == "pack") return command_pack(rest, args);
    if (command == "list") return command_list(rest, args);
    if (command == "test") return command_test(rest, args);
    if (command == "extract") return command_extract(rest, args);
    return usage_error(nullptr, "unknown command \"" + command + "\"");
}
