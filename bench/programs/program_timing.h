#pragma once
// Timing real programs, each in a process of its own: frames against the frame
// player, and start-up and memory against an empty GLUT program.

#include "suite_results.h"

#include <string>
#include <vector>

// `rounds` rounds, each running the program and then the player, or the other
// way round in every second round, each with frame_clock preloaded.
bool timeProgram(const std::vector<std::string>& program, const std::vector<std::string>& player,
                 int rounds, ProgramResult& r);

// `starts` starts of the program and of the empty window (of the same size),
// alternating which goes first, each ended at its first frame.
bool measureStarts(const std::vector<std::string>& program, const std::vector<std::string>& empty,
                   int starts, StartResult& r);
