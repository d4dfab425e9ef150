#pragma once
// Welding: which vertices of a mesh as drawn are one point of the surface. The
// first two steps of a solid (solid.h, welded_solid.h): by equal value, then by
// distance among the vertices still on a free edge. Internal to the library.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace prim {

// Where each vertex of a mesh as drawn lies once welded: at one of the
// positions 0 .. positions() - 1. A position keeps the floats of its first
// vertex (the least vertex id at it).
struct Welded {
    std::vector<std::uint32_t> positionOf;   // per drawn vertex: its position id
    std::vector<float> points;               // x, y, z per position id
    std::vector<std::uint32_t> firstVertex;  // per position id: its first vertex
    std::size_t joinedByDistance = 0;        // positions weldFreeEdges joined to another

    std::size_t positions() const { return firstVertex.size(); }
};

// A float as a key of its value: 0.0 and -0.0 are one key, every other value
// (each NaN pattern too) its own.
inline std::uint32_t floatKey(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u == 0x80000000u ? 0u : u;
}

// For each point of `points` (x, y, z each), the first point equal to it by
// floatKey: i itself where none before it is. On solidThreads() threads; the
// result does not depend on their number.
std::vector<std::uint32_t> firstEqualPoints(const std::vector<float>& points);

// Step 1: vertices at equal positions (by floatKey, coordinate by coordinate)
// are one. Positions are numbered in the order of their first vertices: where
// all differ, vertex v is position v and `points` is `positions` itself.
// joinedByDistance is 0.
Welded weldByValue(std::vector<float>&& positions);

// Step 2: the positions on a free edge of `triangles` (vertex ids, three a face;
// an edge of one face only) within solidWeldTolerance of the bounding-box
// diagonal of the points (solid.h) of another such position are one, chains of
// them too: the smallest position id of each group, whose point and first
// vertex it keeps. The others are left in `points` and `firstVertex` with no
// vertex at them; joinedByDistance counts them. Positions inside the surface
// (every edge of theirs on two faces or more) never move, so a mesh already
// closed is left as it is.
// Before: faces over three distinct positions (dropDegenerateFaces,
// mesh_repair.h). After: faces whose corners were joined are degenerate; drop
// them again.
Welded weldFreeEdges(Welded&& welded, const std::vector<std::uint32_t>& triangles);

} // namespace prim
