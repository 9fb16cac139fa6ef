// The inputs pack is given, as the names they select below the set's top
// (walk.h tells how they are stored).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "bigfile/failure.h"
#include "bigfile/pack/walk.h"

struct input_node {
    // Its host path, as the user wrote it (joined below -C's DIR); "" for
    // the set's top when the inputs have no one directory.
    std::string host;
    bool whole = false;  // all below it; else only the levels named in `below`
    std::map<std::string, input_node> below;  // by host name, so in byte order
};

// The selection of the inputs as *top; false with a line each in *problems
// for an input (or DIR) that cannot be found or looked at (said to be
// `what`: "cannot pack"), or told a name: nothing is walked then.
bool select_inputs(const pack_inputs &inputs, const std::string &what, input_node *top,
                   std::vector<failure> *problems);
