// A failure as a value: what failed, on which path, and the system's
// reason, kept as facts until a message is printed. Every message of
// bigfile about a failed system call reads "WHAT PATH: REASON" (the path
// left out when the line already names it, as an entry's line does), so
// that no message says less than the system said, nor a thing is absent
// when it could not be looked at.
#pragma once
#include <string>
#include <vector>

struct failure {
    std::string what;  // "cannot create directory", "exists and is not a directory"
    std::string path;  // as the user gave it or sees it; "" when the line names it
    int code = 0;      // the host layer's errno-like code; 0: no system call failed
    std::string advice = "";  // what the user may do about it, said last
};

// A failed call just made: `errno` as the host layer left it.
failure failed_call(const std::string &what, const std::string &path = "");
// Words alone, no call (a refusal, a fault in the data).
inline failure refused(const std::string &what) { return failure{what, "", 0}; }

// "WHAT PATH: REASON", "WHAT: REASON", or "WHAT"; then "; ADVICE"; each
// part made printable (report.h), so a failure may hold any name raw.
std::string failure_words(const failure &f);
// Several, joined by "; " in order: what went wrong and what went wrong
// in cleaning up after it.
std::string failure_words(const std::vector<failure> &all);
