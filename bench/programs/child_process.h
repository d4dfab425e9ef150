#pragma once
// Running a program as a child process with a bounded wait.

#include <string>
#include <vector>

struct ChildRun {
    bool finished = false;  // exited by itself before the time ran out
    int status = -1;        // exit status, or 128 + signal
    std::string out;        // standard output
    double startedAt = 0;   // CLOCK_MONOTONIC seconds just before the fork
    long maxRssKiB = 0;     // the child's peak resident set
};

// Runs argv[0] with the arguments that follow, with `env` entries ("NAME=value")
// added to the environment; a child still running after `seconds` is killed.
ChildRun runChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  double seconds);

double monotonicSeconds();
