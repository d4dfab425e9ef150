#pragma once
// Whether the faces of a triangle mesh pass through each other: two faces
// that meet anywhere but at the corners and edges they share. Decided by exact
// predicates on the float corners (a sign is found in doubles where their
// rounding cannot have turned it, else exactly), so a face that only touches
// another, or lies in its plane over it, crosses it, as in CGAL's
// self-intersection test of the same file. Corners are shared where their
// floats are equal, as a reader of the written file joins them. Faces with
// two equal corners, or all three on one line, are no faces and are left out. Internal to the library.

#include "grid_topology.h"
#include "mesh_builder.h"

#include <cstdint>
#include <vector>

namespace prim {

// positions: x, y, z per vertex; triangles: three vertex indices each.
bool facesCross(const std::vector<float>& positions, const std::vector<std::uint32_t>& triangles);

// What a solid's grids say of faces that may cross, gathered grid by grid.
struct CrossingChecks {
    bool byParameters = false;  // a surface that passes through itself (GridTopology::crossesItself)
    bool facets = false;        // CrossingCheck::Facets
    bool floats = false;        // CrossingCheck::Floats
};
void gatherCrossingChecks(CrossingChecks& checks, const GridTopology& g);

// A closed solid's faces tested where its grids ask: where they cross, it
// passes through itself (selfIntersecting), unless only a cusp's floats make
// them cross, which leaves it no solid (notSolid: crossingFaces). A surface
// said to pass through itself by its parameters whose faces do not cross is
// a solid like any other.
void settleCrossings(Mesh& m, const CrossingChecks& checks);

} // namespace prim
