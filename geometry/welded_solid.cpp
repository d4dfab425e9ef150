/*
 * Makes a solid from a drawn mesh by passing one face list and one set of welded positions through
 * a chain of repairs. Each repair consumes the faces and hands back the ones to go on with, and
 * edge counts taken in between decide which repairs run. Normals and texture coordinates stay in
 * the input until the records are built.
 */
#include "welded_solid.h"

#include "mesh_edges.h"
#include "mesh_repair.h"
#include "mesh_report.h"
#include "orient.h"
#include "solid_records.h"
#include "weld.h"

#include <utility>

namespace prim {

namespace {

// The faces a repair step kept; those it dropped counted in `dropped`.
std::vector<std::uint32_t> counted(KeptFaces&& kept, std::size_t& dropped)
{
    // Added rather than assigned, since droppedFaces sums up to three passes.
    dropped += kept.dropped;
    return std::move(kept.triangles);
}

detail::EdgeCounts edgesOf(const std::vector<std::uint32_t>& triangles, const Welded& welded)
{
    return detail::countEdges(detail::Faces{triangles, welded.positionOf}, welded.positions());
}

} // namespace

Mesh weldedSolid(Mesh&& mesh, SolidStats* statsOut, bool knownClosed)
{
    SolidStats stats;
    // Read before the positions are moved out of the mesh.
    stats.verticesIn = mesh.vertexCount();
    std::vector<std::uint32_t> faces = std::move(mesh.triangles);

    // 1. Equal points.
    Welded welded = weldByValue(std::move(mesh.positions));
    faces = counted(dropDegenerateFaces(std::move(faces), welded.positionOf), stats.droppedFaces);
    detail::EdgeCounts edges = edgesOf(faces, welded);

    // 2. Near points on free edges.
    if (edges.boundary > 0) {
        welded = weldFreeEdges(std::move(welded), faces);
        stats.weldedByTolerance = welded.joinedByDistance;
        faces = counted(dropDegenerateFaces(std::move(faces), welded.positionOf), stats.droppedFaces);
        // Joined positions and dropped faces make the earlier count stale, and the next two tests
        // rely on it.
        edges = edgesOf(faces, welded);
    }

    // 3. Faces over the same positions.
    if (edges.nonManifold > 0 || edges.misoriented > 0) {
        faces = counted(dropDuplicateFaces(std::move(faces), welded.positionOf), stats.duplicateFaces);
        edges = edgesOf(faces, welded);
    }

    // 3b. Holes, where the surface is known to be closed.
    if (knownClosed && edges.boundary > 0) {
        // Three ids make a face: 300 ids before and 306 after give 2 closing faces, counted before
        // degenerate ones are dropped.
        const std::size_t before = faces.size() / 3;
        faces = closeHoles(std::move(faces), welded);
        stats.closingFaces = faces.size() / 3 - before;
        faces = counted(dropDegenerateFaces(std::move(faces), welded.positionOf), stats.droppedFaces);
    }

    // 4. One winding.
    Oriented oriented = orient(std::move(faces), welded, mesh.normals);
    stats.turnedFaces = oriented.turnedFaces;

    // 5. The records.
    Mesh solid = std::move(solidRecords(std::move(welded), std::move(oriented.triangles), mesh.normals,
                                        mesh.texCoords).solid);
    solid.closed = oriented.closed;
    solid.unfacedBatches = mesh.unfacedBatches;
    solid.degenerateBatches = mesh.degenerateBatches;
    solid.degenerateTriangles = mesh.degenerateTriangles;
    // Empties the caller's mesh, so it must follow the last read of its normals and batch counts.
    mesh = Mesh{};

    stats.positions = positionCount(solid);
    if (statsOut)
        *statsOut = stats;
    return solid;
}

} // namespace prim
