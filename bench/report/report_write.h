#pragma once
// docs/performance.md: its header, the summary's rows and one section a viewer
// and for the scaling scene. A run that names some viewers replaces only their
// rows and sections, keeping the rest of the report as it was (sections of
// other benches too, after its own).

#include "suite_results.h"

#include <map>
#include <string>
#include <vector>

struct RunInfo {
    std::string date;
    std::string renderer;
    std::string machine;
    int rounds = 0;         // in one process
    int programRounds = 0;  // real programs against the player
    int starts = 0;
};

extern const char* const scalingKey;  // the scaling section's name among the viewers'

// The summary's rows and the sections, by viewer name or scalingKey.
struct ReportParts {
    std::map<std::string, std::string> rows;
    std::map<std::string, std::string> sections;
};

// The parts of a report written before; none where there is no such file.
ReportParts readReport(const std::string& path);

void addViewer(ReportParts& parts, const ViewerResult& r, const RunInfo& run);
void addScaling(ReportParts& parts, const ScalingResult& r, const RunInfo& run);

// The whole report: header, summary and sections in the order of `names`.
std::string reportText(const ReportParts& parts, const std::vector<std::string>& names, const RunInfo& run);
