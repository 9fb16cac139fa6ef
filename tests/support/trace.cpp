/*
 * Parses a finished trace line by line into number, service and name, the name keeping its inner
 * spaces; a file that cannot be opened gives an empty list.
 */
#include "trace.h"

#include <fstream>
#include <sstream>

std::vector<traced_call> read_trace(const std::string &path) {
    std::vector<traced_call> calls;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        traced_call c;
        s >> c.number >> c.service;
        std::getline(s >> std::ws, c.name);
        calls.push_back(c);
    }
    return calls;
}
