#include "bigfile/failure.h"

#include <cerrno>

#include "bigfile/report.h"
#include "host/error_text.h"

failure failed_call(const std::string &what, const std::string &path) {
    // A call that failed without telling why is told as an I/O error, not as
    // a success.
    return failure{what, path, errno != 0 ? errno : EIO};
}

// Every part made printable here, whoever built the failure: a path from
// the tree, the set or the command line never reaches a terminal raw.
std::string failure_words(const failure &f) {
    std::string words = printable(f.what);
    if (!f.path.empty()) words.append(" ").append(printable(f.path));
    if (f.code != 0) words.append(": ").append(host_error_text(f.code));
    if (!f.advice.empty()) words.append("; ").append(printable(f.advice));
    return words;
}

std::string failure_words(const std::vector<failure> &all) {
    std::string words;
    for (const failure &f : all) words += (words.empty() ? "" : "; ") + failure_words(f);
    return words;
}
