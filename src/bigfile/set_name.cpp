/*
 * Strips a three-digit ending by position: in "GAME.007" the dot is at index 4, so four characters
 * remain.
 */
#include "bigfile/set_name.h"

#include "host/host_paths.h"

std::string set_name_argument(const std::string &given) {
    if (given.size() < 4) return given;
    size_t dot = given.size() - 4;
    if (given[dot] != '.' || dot <= host_split_path(given).directory.size()) return given;
    for (size_t i = dot + 1; i < given.size(); ++i)
        if (given[i] < '0' || given[i] > '9') return given;
    return given.substr(0, dot);
}
