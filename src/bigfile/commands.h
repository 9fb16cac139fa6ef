// The commands of the bigfile tool. Each takes the arguments after its
// name and returns the exit status: 0 done, 1 a data error, 2 a usage error.
#pragma once
#include <string>

int command_pack(int argc, char **argv);
int command_list(int argc, char **argv);
int command_test(int argc, char **argv);
int command_extract(int argc, char **argv);

constexpr int EXIT_DATA_ERROR = 1;
constexpr int EXIT_USAGE = 2;

// Prints "bigfile: MESSAGE" and a pointer to the command's help on standard
// error; returns EXIT_USAGE.
int usage_error(const char *command, const std::string &message);
