// The commands of the bigfile tool. Each takes the arguments after its
// name and returns the exit status: 0 done, 1 a data error, 2 a usage error.
// A new command is a file of its own and a row of the table.
#pragma once
#include <string>

#include "bigfile/options.h"

struct command {
    const char *name;
    const char *arguments;  // as the tool's help shows them after the name
    const char *summary;    // the help's lines for it, "\n" between them
    int (*run)(int argc, char **argv);
    // The tables of its options, ending with a null: those its run parses
    // the arguments with, and what an option given before it is told by.
    const option_def *const *options;
};

// In the order of the tool's help; ends with a row whose name is null.
extern const command bigfile_commands[];

// Short names of commands, as archivers' users type them ("x" for
// extract); ends with a row whose name is null.
struct command_alias {
    const char *name;
    const char *command;
};
extern const command_alias bigfile_command_aliases[];

// Words users of other tools type for a command ("unpack" for extract),
// which it is suggested for when given as a command: never run as one, so
// that no word but the command's own name or alias does anything. Ends
// with a row whose name is null.
extern const command_alias bigfile_command_words[];

// The command NAME names, by its name or an alias; null for none.
const command *find_command(const std::string &name);

extern const option_def *const pack_option_tables[], *const list_option_tables[], *const test_option_tables[],
    *const extract_option_tables[], *const compare_option_tables[], *const add_option_tables[],
    *const delete_option_tables[], *const update_option_tables[], *const resplit_option_tables[],
    *const mount_option_tables[], *const explode_option_tables[], *const implode_option_tables[];

int command_pack(int argc, char **argv);
int command_list(int argc, char **argv);
int command_test(int argc, char **argv);
int command_extract(int argc, char **argv);
int command_compare(int argc, char **argv);
int command_add(int argc, char **argv);
int command_delete(int argc, char **argv);
int command_update(int argc, char **argv);
int command_resplit(int argc, char **argv);
int command_mount(int argc, char **argv);
int command_explode(int argc, char **argv);
int command_implode(int argc, char **argv);

constexpr int EXIT_DATA_ERROR = 1;
constexpr int EXIT_USAGE = 2;

// Prints "bigfile: MESSAGE" and a pointer to the command's help on standard
// error; returns EXIT_USAGE.
int usage_error(const char *command, const std::string &message);
