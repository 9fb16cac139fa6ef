// The question extract asks on a terminal about a file that is there
// already, as archivers ask it: one question for each such file, in the
// set's order, answered for that file alone or for every one after it.
#pragma once
#include <string>

struct progress_display;

enum replace_answer {
    REPLACE_YES,         // this file
    REPLACE_NO,          // keep this file
    REPLACE_ALL,         // this one and every later one, without asking
    REPLACE_NONE,        // keep this one and every later one, without asking
    REPLACE_UNANSWERED,  // the input ended: nothing more can be asked
};

// Whether there is someone to ask: standard input and standard error, where
// the question goes, are both a terminal.
bool replace_question_possible();

// "replace PATH? [y]es, [n]o, [A]ll, [N]one: " on standard error, the
// progress line cleared first, and the answer read from standard input;
// asked again after an answer that is none of them.
replace_answer ask_replace(progress_display *display, const std::string &shown);
