#pragma once
// The solid: from a shape, one welded, consistently wound surface; closed,
// manifold and outward-facing where the shape is closed. The report of any mesh
// (counts, edges, volume, area, bounds) is mesh_report.h's, included here.
//
// Conventions of a solid (Mesh with positionIds, mesh_builder.h):
// - Made from the grid its tessellator announced (grid_topology.h,
//   grid_solid.h): one position per point of the grid, with the floats first
//   sent for it; the cells of one cover as faces, split the same way across the
//   grid and wound outward as the grid says; a triangle with two corners on one
//   position is no face. Every float of a solid is one the drawing sent.
// - A mesh without a grid (welded_solid.h): positions welded where the floats
//   are equal (0.0 and -0.0 alike), then, among vertices still on a free edge,
//   within solidWeldTolerance of the mesh's bounding-box diagonal; faces left
//   without area, fins (two faces over the same positions wound opposite ways)
//   and repeats dropped; neighbours made to agree, each closed piece turned to a
//   positive volume and each open one to agree with its normals. A grid whose
//   nodes fold onto one float takes these steps too, and its holes are closed
//   (k - 2 faces for a hole of k vertices, no new vertex).
// - Records: the first vertex sent for a position gives its normal and texture
//   coordinate; one whose normal or texture coordinate differs from it by more
//   than 1e-6 (a crease, a texture seam, a cone's apex) keeps a record of its
//   own at the same position. Normals are kept as sent, except one that points
//   against the faces at its record, which is their summed area vector made unit.
// - Last, a solid is a solid by its mesh (solid_check.h): positions that are one
//   float are welded, and `closed` holds only with every edge on two faces run
//   opposite ways, one fan of faces round each vertex and a volume above zero;
//   otherwise, and where a grid says why a surface whose ranges meet is no
//   solid, `notSolid` says why.
// - An object (of a scene) left with no faces is left out.
// - Self-intersecting shapes (a spindle torus) stay as drawn: closed and
//   manifold, wound consistently; `selfIntersecting` marks those that pass
//   through themselves by their parameters (grid_topology.h).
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
// run on, at most 16; one in a build without threads (the web build).
std::size_t solidThreads();

// The solid of `mesh`: from its grids where every vertex lies on one, else by
// welding; the input is consumed.
Mesh solidMesh(Mesh&& mesh, SolidStats* stats = nullptr);

// Every object of the scene as a solid; objects left with no faces are left out
// and their names listed in scene.emptyObjects.
Scene solidScene(Scene&& scene);

// What a mesh file holds: the solid (the default of primgen and primview), or the
// GL stream as drawn, bit for bit.
enum class MeshForm { Solid, AsDrawn };
Scene sceneAs(Scene&& drawn, MeshForm form);

} // namespace prim
