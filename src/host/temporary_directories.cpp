/*
 * Lists the candidate temporary directories, those the environment names before the system's own;
 * it may be empty or hold duplicates.
 */
#include "host/environment.h"
#include "host/system.h"

std::vector<std::string> host_temporary_directories() {
    std::vector<std::string> dirs;
    std::string dir;
    for (const char *var : host_sys_temporary_variables)
        if (host_environment(var, &dir)) dirs.push_back(dir);
    if (host_sys_temporary_directory(&dir)) dirs.push_back(dir);
    return dirs;
}
