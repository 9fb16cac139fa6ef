#include "bigfile/failure.h"

#include <cerrno>

#include "host/error_text.h"

failure failed_call(const std::string &what, const std::string &path) {
    // A call that failed without telling why is told as an I/O error, not as
    // a success.
    return failure{what, path, errno != 0 ? errno : EIO};
}

std::string failure_words(const failure &f) {
    std::string words = f.what;
    if (!f.path.empty()) words += " " + f.path;
    if (f.code != 0) words += ": " + host_error_text(f.code);
    if (!f.advice.empty()) words += "; " + f.advice;
    return words;
}

std::string failure_words(const std::vector<failure> &all) {
    std::string words;
    for (const failure &f : all) words += (words.empty() ? "" : "; ") + failure_words(f);
    return words;
}
