#pragma once
// Repair of a welded mesh's faces, a step a function. Faces are triangles over
// the vertex ids of the mesh as drawn, three a face; where each vertex lies is
// its welding's (weld.h). A step keeps the faces it leaves in their order.
// Internal to the library.

#include "weld.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace prim {

// The faces a step left, and how many it dropped.
struct KeptFaces {
    std::vector<std::uint32_t> triangles;
    std::size_t dropped = 0;
};

// The faces with three distinct positions: those with two corners joined by a
// weld go (GL draws them as nothing). Run after each weld.
KeptFaces dropDegenerateFaces(std::vector<std::uint32_t>&& triangles, const std::vector<std::uint32_t>& positionOf);

// Faces over the same three positions. A pair of them wound opposite ways is a
// fin with no inside: both go. Of those left, all wound alike, the first stays
// and the repeats go. So of a group with e faces wound one way and o the other,
// the first face of the way wound more often stays when e != o, none when e == o.
// Before: no degenerate faces (dropDegenerateFaces).
KeptFaces dropDuplicateFaces(std::vector<std::uint32_t>&& triangles, const std::vector<std::uint32_t>& positionOf);

// Each hole (a loop of free edges: edges of one face only) closed by a fan from
// the loop's first position (the least position on it): k - 2 triangles for a
// hole of k positions, each over their first vertices, wound as the faces
// around the hole run its rim, so that they agree with them. No new vertex. The
// fans follow the faces given, hole after hole in the order of their least
// positions.
// Before: welded, degenerate faces and duplicates dropped, and the surface known
// to be closed (a shape's open border would be closed as well). After: a rim
// that passes a position twice gives degenerate fan faces: drop them
// (dropDegenerateFaces).
std::vector<std::uint32_t> closeHoles(std::vector<std::uint32_t>&& triangles, const Welded& welded);

} // namespace prim
