// Reading the host layer's call trace (TORVASK_TRACE_CALLS) in tests.
#pragma once
#include <string>
#include <vector>

struct traced_call {
    unsigned long number;
    std::string service;  // open, read, write, flush, close, setvbuf, exists, mkdir, delete, stat, ...
    std::string name;
};

std::vector<traced_call> read_trace(const std::string &path);
