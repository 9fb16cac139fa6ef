/*
 * Gathers pieces of text in `pending` and hands back each line once its newline has come.
 */
#include "bigfile/mount/log_lines.h"

std::vector<std::string> log_lines_add(log_lines *lines, const std::string &piece) {
    std::vector<std::string> ended;
    lines->pending += piece;
    size_t start = 0, end;
    while ((end = lines->pending.find('\n', start)) != std::string::npos) {
        ended.push_back(lines->pending.substr(start, end - start));
        start = end + 1;
    }
    // With "ab\ncd" pending, "ab" is returned and "cd" stays.
    lines->pending.erase(0, start);
    return ended;
}

std::string log_lines_rest(log_lines *lines) {
    std::string rest;
    rest.swap(lines->pending);
    return rest;
}
