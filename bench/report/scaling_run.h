#pragma once
// The scaling part of the suite: the sphere scene recorded at each density,
// timed by sphere_scaling, and its plot drawn with gnuplot.

#include "suite_results.h"

#include <string>
#include <vector>

// Sessions go to `dir`, and are removed again; about `seconds` of rounds a density.
ScalingResult runScaling(const std::string& dir, const std::vector<int>& densities, double seconds);

// Writes the frame times against vertices, one line a series, as a PNG; the
// data and the script go to `dir`.
bool drawScalingPlot(const ScalingResult& r, const std::string& dir, const std::string& png);
