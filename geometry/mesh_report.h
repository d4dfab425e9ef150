#pragma once
// The report of any mesh, as drawn or a solid (solid.h): counts, edges, volume,
// area, bounds.

#include "mesh_builder.h"

#include <cstddef>

namespace prim {

// The distinct positions of a mesh: its positionIds' count for a solid, else
// the count of distinct position values.
std::size_t positionCount(const Mesh& mesh);

struct MeshReport {
    std::size_t vertices = 0;       // distinct positions used by faces
    std::size_t records = 0;        // vertex records (position, normal, texture coordinate)
    std::size_t triangles = 0;
    std::size_t edges = 0;
    std::size_t boundaryEdges = 0;      // on one face
    std::size_t nonManifoldEdges = 0;   // on three faces or more
    std::size_t misorientedEdges = 0;   // on two faces that run it the same way
    long long euler = 0;                // vertices - edges + triangles
    bool closed = false;                // no boundary, non-manifold or misoriented edge
    double volume = 0.0;                // signed: positive for outward-facing
    double area = 0.0;
    float min[3] = {0, 0, 0};           // bounding box of the positions faces use
    float max[3] = {0, 0, 0};
};

// The report of a mesh as it is: topology by positionIds for a solid, else by
// equal position values (0.0 and -0.0 alike).
MeshReport meshReport(const Mesh& mesh);

} // namespace prim
