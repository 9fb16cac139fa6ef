// An argument before the command that is none of the options every command
// takes ("bigfile -Z list G", "bigfile -j4 list G"): what is wrong and what
// to type instead.
#pragma once
#include <string>

struct command;

// The usage error's message for argv[refused], which skip_global_options
// refused with `error`; *named is the command that follows it on the line,
// whose help the message points to, or null when none does.
std::string before_command_advice(int argc, char **argv, int refused, const std::string &error,
                                  const command **named);
