/*
 * Ties what a user types to the function that runs it. The rows join a command's name and help
 * text to its handler and option tables, and the two word lists refer to those rows by spelling
 * alone. A lookup first turns a short name into the full one, then scans the rows for it.
 */
#include "bigfile/commands.h"

#include <string>

// Fields are filled by position, so a new row must keep the order of the struct, and the null row
// must stay last because the lookup has no other bound.
const command bigfile_commands[] = {
    {"pack", "NAME DIR|FILE... [-C DIR]", "pack the tree below DIR, or files and directories,\ninto NAME.000, NAME.001, ...",
     command_pack, pack_option_tables},
    {"list", "NAME [COUNT] [PATTERN...]", "list the entries, directories and totals of a set", command_list,
     list_option_tables},
    {"test", "NAME [COUNT] [PATTERN...]", "decode the entries to nowhere and report failures", command_test,
     test_option_tables},
    {"extract", "NAME [COUNT] [PATTERN...] [-C DIR | -p]",
     "write the tree as torvask would, or the data to\nstandard output, leaving the set as it is", command_extract,
     extract_option_tables},
    {"compare", "NAME DIR [PATTERN...]", "compare each entry with its file under DIR", command_compare,
     compare_option_tables},
    {"add", "NAME PATH...", "add files and trees to a set, or replace its entries\nof the same names", command_add,
     add_option_tables},
    {"delete", "NAME PATTERN...", "delete the entries the patterns match", command_delete, delete_option_tables},
    {"update", "NAME DIR", "replace the entries whose file below DIR differs,\nadd the files the set lacks",
     command_update, update_option_tables},
    {"resplit", "NAME SIZE", "cut the set into big files of another size", command_resplit, resplit_option_tables},
    {"mount", "NAME DIR", "show the set as a read-only folder on DIR (FUSE)", command_mount, mount_option_tables},
    {"explode", "[FILE]", "decode one raw compressed stream to standard output", command_explode,
     explode_option_tables},
    {"implode", "[FILE]", "compress data into one raw stream on standard output", command_implode,
     implode_option_tables},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The second column must match a command's name exactly: a misspelt one still compiles, but the
// lookup then returns null.
const command_alias bigfile_command_aliases[] = {
    {"l", "list"},
    {"t", "test"},
    {"x", "extract"},
    {nullptr, nullptr},
};

const command_alias bigfile_command_words[] = {
    {"unpack", "extract"},  {"decompress", "extract"}, {"uncompress", "extract"}, {"expand", "extract"},
    {"ls", "list"},         {"dir", "list"},           {"show", "list"},          {"view", "list"},
    {"check", "test"},      {"verify", "test"},        {"create", "pack"},        {"compress", "pack"},
    {"remove", "delete"},   {"rm", "delete"},          {"del", "delete"},         {"erase", "delete"},
    {"diff", "compare"},    {"cmp", "compare"},        {nullptr, nullptr},
};

// Matching is exact and case-sensitive. "x" becomes "extract" and finds that row, while "unpack"
// gives null because the list of suggested words is not searched here. The result points into the
// static table, so the caller frees nothing.
const command *find_command(const std::string &name) {
    std::string meant = name;
    // Compares with the name as typed, not with the replacement, so an alias cannot lead to
    // another alias.
    for (const command_alias *a = bigfile_command_aliases; a->name; ++a)
        if (name == a->name) meant = a->command;
    for (const command *c = bigfile_commands; c->name; ++c)
        if (meant == c->name) return c;
    return nullptr;
}
