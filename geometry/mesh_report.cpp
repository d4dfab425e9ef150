/*
 * Measures a mesh without changing it. Each vertex is mapped to a position id first, and edges and
 * used vertices are counted over those ids, so records that differ only in normal or texture
 * coordinate count as one point. Volume, area and bounds follow from the same ids in double and
 * float sums over the faces.
 */
#include "mesh_report.h"

#include "face_geometry.h"
#include "mesh_edges.h"
#include "weld.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace prim {

using namespace detail;

namespace {

// Position ids of a mesh as it is: its own for a solid, else by equal values.
std::vector<std::uint32_t> positionIdsOf(const Mesh& mesh)
{
    if (!mesh.positionIds.empty())
        return mesh.positionIds;
    return firstEqualPoints(mesh.positions);
}

} // namespace

std::size_t positionCount(const Mesh& mesh)
{
    if (!mesh.positionIds.empty()) {
        std::size_t p = 0;
        // A solid's own ids come first, each equal to its index, so the leading run is the count:
        // 0, 1, 2, 1, 0 gives 3.
        while (p < mesh.positionIds.size() && mesh.positionIds[p] == p)
            p++;
        return p;
    }
    const std::vector<std::uint32_t> ids = positionIdsOf(mesh);
    std::size_t count = 0;
    // Here an id is the first vertex with equal values, so ids 0, 1, 0, 3 give 3.
    for (std::size_t v = 0; v < ids.size(); v++)
        count += ids[v] == v;
    return count;
}

MeshReport meshReport(const Mesh& mesh)
{
    MeshReport r;
    r.records = mesh.vertexCount();
    r.triangles = mesh.triangleCount();
    const std::vector<std::uint32_t> ids = positionIdsOf(mesh);
    const Faces f{mesh.triangles, ids};
    const EdgeCounts c = countEdges(f, mesh.vertexCount());
    r.edges = c.edges;
    r.boundaryEdges = c.boundary;
    r.nonManifoldEdges = c.nonManifold;
    r.misorientedEdges = c.misoriented;
    std::vector<unsigned char> used(mesh.vertexCount(), 0);
    bool first = true;
    for (std::uint32_t v : mesh.triangles) {
        const std::uint32_t p = ids[v];
        if (used[p])
            continue;
        used[p] = 1;
        r.vertices++;
        for (int k = 0; k < 3; k++) {
            const float x = mesh.positions[3 * std::size_t(p) + k];
            // The first used position replaces the initial zeros, which would otherwise stretch
            // the box to the origin.
            r.min[k] = first ? x : std::min(r.min[k], x);
            r.max[k] = first ? x : std::max(r.max[k], x);
        }
        first = false;
    }
    double volume6 = 0.0, area2 = 0.0;
    for (std::size_t face = 0; face < f.count(); face++) {
        volume6 += faceVolume6(f, mesh.positions, face);
        const Vec a = faceArea2(f, mesh.positions, face);
        area2 += std::sqrt(dot(a, a));
    }
    r.volume = volume6 / 6.0;
    r.area = area2 / 2.0;
    // Signed before subtracting, since the result can be negative; a tetrahedron gives 4 - 6 + 4 =
    // 2.
    r.euler = (long long)r.vertices - (long long)r.edges + (long long)r.triangles;
    r.closed = r.triangles > 0 && c.boundary == 0 && c.nonManifold == 0 && c.misoriented == 0;
    return r;
}

} // namespace prim
