#pragma once
// Statistics of the bench's timings.

#include <vector>

// The median; the mean of the two middle values of an even count; 0 for none.
double median(std::vector<double> values);

// A least-squares line y = slope * x + intercept.
struct LineFit {
    double slope = 0;
    double intercept = 0;
};
LineFit fitLine(const std::vector<double>& x, const std::vector<double>& y);
