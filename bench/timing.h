// Clock and summary for the timed loops.
#pragma once
#include <vector>

double now_seconds();

// Median of the values (the mean of the middle two for an even count).
double median(std::vector<double> values);
