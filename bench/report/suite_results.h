#pragma once
// What the bench suite measures, viewer by viewer and for the scaling scene.

#include <string>
#include <vector>

struct VariantResult {
    std::string name;
    std::string label;
    long long vertices = 0;
    long long countedVertices = -1;
    double medianSeconds = 0;
    double ratio = 0;  // display time / this variant's, median over rounds
};

struct StartResult {
    double viewerSeconds = 0;
    double emptySeconds = 0;
    double ratio = 0;  // median over pairs
    double viewerKiB = 0;
    double emptyKiB = 0;
};

// The program as run against the frame player, in alternating rounds.
struct ProgramResult {
    int rounds = 0;
    double programSeconds = 0;  // median over rounds of each run's median frame
    double playerSeconds = 0;
    double ratio = 0;  // median over rounds of program / player
    double lowest = 0;
    double highest = 0;
    double programKiB = 0;  // median peak memory of the timed runs
    double playerKiB = 0;
};

struct ViewerResult {
    std::string name;
    std::string renderer;
    std::vector<VariantResult> variants;  // in one process
    ProgramResult program;
    StartResult start;
    std::string error;

    const VariantResult* variant(const std::string& key) const
    {
        for (const VariantResult& v : variants)
            if (v.name == key)
                return &v;
        return nullptr;
    }
};

struct ScalingPoint {
    int density = 0;
    long long vertices = 0;
    double seconds = 0;
};

struct ScalingSeries {
    std::string key;
    std::string label;
    std::vector<ScalingPoint> points;
};

struct ScalingResult {
    std::string renderer;
    std::vector<ScalingSeries> series;
    std::string plot;  // the picture's file name, beside the report
    std::string error;
};
