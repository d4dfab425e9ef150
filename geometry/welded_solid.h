#pragma once
// The solid stage for a mesh whose grid is not known (a user's own mesh, one
// read from a file, a shape whose grid cannot be used): the solid (solid.h) by
// welding alone. Internal to the library.

#include "mesh_builder.h"
#include "solid.h"

namespace prim {

// The solid of `mesh` by its floats alone (mesh.grids are not looked at); the
// input is consumed. The steps, in order:
// 1. weldByValue: vertices at equal positions are one (weld.h); then the faces
//    left degenerate go (dropDegenerateFaces, mesh_repair.h);
// 2. where an edge is on one face only: weldFreeEdges, positions on such edges
//    within the tolerance are one, and the faces left degenerate go;
// 3. where an edge is on three faces or more, or on two that run it the same
//    way: dropDuplicateFaces, fins and repeated faces go;
// 4. orient: neighbours agree, each piece faces out (orient.h);
// 5. solidRecords: the records, a crease's or a texture seam's vertices apart
//    (solid_records.h).
// Holes are left open unless `knownClosed` (a grid's solid whose points fold
// together): a mesh that comes with no grid does not say its surface is
// closed, and what looks like a hole may be its border. `closed` is orient's:
// every piece closed.
// Stats: verticesIn, positions, weldedByTolerance, droppedFaces, duplicateFaces,
// turnedFaces and, where `knownClosed`, closingFaces; no new vertices.
Mesh weldedSolid(Mesh&& mesh, SolidStats* stats = nullptr, bool knownClosed = false);

} // namespace prim
