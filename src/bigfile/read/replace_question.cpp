#include "bigfile/read/replace_question.h"

#include <cstdio>

#include "host/process.h"
#include "bigfile/progress.h"
#include "bigfile/report.h"

bool replace_question_possible() { return host_is_terminal(stdin) && host_is_terminal(stderr); }

// The answer as typed, without the line's end and the spaces around it.
static std::string trimmed(const char *line) {
    std::string s = line;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    size_t start = s.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : s.substr(start);
}

replace_answer ask_replace(progress_display *display, const std::string &shown) {
    if (display) progress_hide(display);
    for (;;) {
        std::string question = "replace " + printable(shown) + "? [y]es, [n]o, [A]ll, [N]one: ";
        fputs(question.c_str(), stderr);
        fflush(stderr);
        char line[256];
        if (!fgets(line, sizeof line, stdin)) {
            fputs("\n", stderr);
            return REPLACE_UNANSWERED;
        }
        // What a long line holds beyond the buffer is part of this answer.
        bool whole = false;
        for (const char *c = line; *c; ++c) whole = whole || *c == '\n';
        if (!whole)
            for (int c = fgetc(stdin); c != EOF && c != '\n'; c = fgetc(stdin)) continue;
        // "n" and "N" differ, as in the question; the words in any case.
        std::string a = trimmed(line);
        if (a == "y" || a == "Y" || a == "yes" || a == "Yes" || a == "YES") return REPLACE_YES;
        if (a == "n" || a == "no" || a == "No" || a == "NO") return REPLACE_NO;
        if (a == "A" || a == "a" || a == "all" || a == "All" || a == "ALL") return REPLACE_ALL;
        if (a == "N" || a == "none" || a == "None" || a == "NONE") return REPLACE_NONE;
        fputs(("bigfile: answer y, n, A or N (not \"" + printable(a) + "\")\n").c_str(), stderr);
    }
}
