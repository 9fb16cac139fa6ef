/*
 * Reads a monotonic clock, so only differences between readings mean anything, and takes medians
 * on a sorted copy, 0 for none.
 */
#include "timing.h"

#include <algorithm>
#include <chrono>

double now_seconds() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t m = values.size() / 2;
    return values.size() % 2 ? values[m] : (values[m - 1] + values[m]) / 2;
}
