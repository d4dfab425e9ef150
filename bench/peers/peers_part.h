#pragma once
// The report's section on mesh generation against the peers: the project's
// sphere, torus and superellipsoid (mesh_generation) against open3d's and VTK's
// (peer_generation.py, on Debian's /usr/bin/python3), and the memcpy floor of
// the project's mesh bytes, in alternated rounds, with a plot of time against
// vertices.

#include "report_write.h"

#include <string>

extern const char* const peersKey;

// The section, its plot written to `png` (named in the section as `plotName`).
// `ok` is cleared if any run failed.
std::string peersSection(const RunInfo& run, int rounds, const std::string& dir, const std::string& png,
                         const std::string& plotName, bool& ok);
