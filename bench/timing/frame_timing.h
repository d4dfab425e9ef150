#pragma once
// Timing whole frames on the current GL context.

#include "bench_stats.h"

#include <functional>
#include <string>
#include <vector>

struct FrameVariant {
    std::string name;   // short key: display, replay, empty, peer
    std::string label;  // what it draws, for the report
    std::function<void()> draw;
    std::vector<double> seconds;  // one per round
};

// Each round draws every variant once, timing the draw up to glFinish; the
// variant that goes first moves on by one every round, so that no variant
// always follows the same one. The first `warmup` rounds are not kept.
void timeRounds(std::vector<FrameVariant>& variants, int rounds, int warmup);

// The median over rounds of a's time divided by b's time in the same round.
double pairedRatio(const FrameVariant& a, const FrameVariant& b);

// The vertices GL takes in during one draw (a pipeline statistics query), or
// -1 where the GL cannot count them.
long long submittedVertices(const std::function<void()>& draw);
