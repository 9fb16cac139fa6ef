/*
 * Prints the message and a hint at --help, the general one when command is null, and returns
 * EXIT_USAGE.
 */
#include <cstdio>

#include "bigfile/commands.h"
#include "bigfile/report.h"

int usage_error(const char *command, const std::string &message) {
    complain(nullptr, "%s\n", printable(message).c_str());  // one line, whatever it quotes
    if (command) fprintf(stderr, "Try \"bigfile %s --help\".\n", command);
    else fputs("Try \"bigfile --help\".\n", stderr);
    return EXIT_USAGE;
}
