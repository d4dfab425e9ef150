#pragma once
// The solid stage: from the mesh of a shape as drawn, one welded, consistently
// wound surface; closed, manifold and outward-facing where the shape is closed.
// The report of any mesh (counts, edges, volume, area, bounds) is mesh_report.h's,
// included here.
//
// Conventions of a solid (Mesh with positionIds, mesh_builder.h):
// - One position per point of the surface. Vertices are welded in this order:
//   1. by the grids the tessellators announced (grid_topology.h): the rows and
//      columns that meet in exact arithmetic (a full turn's seam, a pole) are one
//      node, whatever the floats say;
//   2. by position, where the floats are equal (0.0 and -0.0 alike);
//   3. by distance, only among vertices still on a free edge: two within
//      solidWeldTolerance of the mesh's bounding-box diagonal are one.
//   A welded position keeps the floats of the first vertex sent for it, except a
//   pole whose vertices lie further apart than the tolerance (a superquadric at
//   exponents near 0, whose pole row is a ring as wide as the shape): its
//   position is a new vertex, the mean of its vertices (each coordinate summed in
//   double and rounded once to float). Every other float of a solid is one the
//   drawing sent.
// - Faces: triangles with two corners on one position after welding are dropped,
//   as are two faces over the same three positions wound opposite ways (a fin
//   with no inside) and a face over the same positions as one before it wound
//   the same way; of a shape that covers itself twice (the sphere) only the
//   cover its grid names is kept.
// - Closing: a closed shape's holes that are left (the ends of the sphere's kept
//   cover at densities 4 does not divide) are each closed by a fan from the
//   hole's first vertex: k - 2 triangles for a hole of k vertices, no new vertex.
// - Winding: faces are turned so that neighbours agree, then each connected
//   piece is turned as a whole: a closed piece to a positive signed volume
//   (counter-clockwise seen from outside), an open one to agree with its
//   normals on the whole. A closed grid whose nodes all lie apart is wound as
//   its layout winds it, and turned as a whole by the sign of its volume.
//   The solid's `closed` is true when every piece is closed.
// - Records: the first vertex sent for a position gives its normal and texture
//   coordinate; a vertex whose normal or texture coordinate differs from it by
//   more than 1e-6 (a crease, a texture seam) keeps a record of its own at the
//   same position. Normals are kept as sent, except one that points against
//   the faces at its record, which is their summed area vector made unit.
// - Last, a solid is a solid by its mesh (solid_check.h): positions that are one
//   float are welded, and `closed` holds only with every edge on two faces run
//   opposite ways, one fan of faces round each vertex and a volume above zero;
//   otherwise `notSolid` says why.
// - An object (of a scene) left with no faces is left out.
// - Self-intersecting shapes (a spindle torus, a thin tube drawn with few wraps,
//   whose seam's skewed quads cut through it) stay as drawn: closed and manifold,
//   wound consistently, outward by their total volume; `selfIntersecting` marks
//   those that pass through themselves by their parameters (grid_topology.h).
// - Large meshes are worked on several threads (solidThreads()), in blocks whose
//   results are combined in a fixed order: the solid never depends on the number
//   of threads.

#include "mesh_builder.h"
#include "mesh_report.h"
#include "scene.h"

#include <cstddef>
#include <cstdint>

namespace prim {

// Distance welding on free edges, relative to the bounding box's diagonal.
inline constexpr double solidWeldTolerance = 0x1p-20;

// What the stage did to one mesh.
struct SolidStats {
    std::size_t verticesIn = 0;
    std::size_t positions = 0;           // distinct positions out
    std::size_t weldedByTolerance = 0;   // positions joined by distance
    std::size_t droppedFaces = 0;        // degenerate after welding, or another cover
    std::size_t duplicateFaces = 0;      // over the same three positions as another
    std::size_t closingFaces = 0;        // added to close holes
    std::size_t newVertices = 0;         // poles placed at their ring's mean
    std::size_t turnedFaces = 0;         // faces whose winding was turned
    std::size_t unusedGrids = 0;         // grids whose vertices were not their layout's
};

// The threads a large mesh is worked on: the processors the calling thread may
// run on, at most 16.
std::size_t solidThreads();

// The solid of `mesh` (its grids tell what it is); the input is consumed.
Mesh solidMesh(Mesh&& mesh, SolidStats* stats = nullptr);

// Every object of the scene as a solid; objects left with no faces are left out
// and their names listed in scene.emptyObjects.
Scene solidScene(Scene&& scene);

// What a mesh file holds: the solid (the default of primgen and primview), or the
// GL stream as drawn, bit for bit.
enum class MeshForm { Solid, AsDrawn };
Scene sceneAs(Scene&& drawn, MeshForm form);

} // namespace prim
