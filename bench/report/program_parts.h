#pragma once
// The parts of the report that time programs of their own: primview's frames
// (primview_bench) and primgen's PLY export (export_bench).

#include "report_write.h"
#include "suite_results.h"

#include <string>
#include <vector>

extern const char* const primviewKey;
extern const char* const primgenKey;

// The section on primview's frame against gluSphere and glutSolidTorus, and its
// immediate mode against its vertex arrays. `ok` is cleared if the run failed.
std::string primviewSection(const RunInfo& run, int rounds, bool& ok);

// primview's vertex-array frame of one sphere with as many vertices as the
// scaling scene at each density (density 2n + 1 against the scene's n), as one
// more series of the scaling plot.
ScalingSeries primviewScalingSeries(const std::vector<int>& densities, int rounds, std::string& error);

// The section on primgen's 10-million-vertex PLY export, written into `dir`.
std::string primgenSection(const RunInfo& run, const std::string& dir, bool& ok);
