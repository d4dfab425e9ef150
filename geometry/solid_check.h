#pragma once
// The last step of the solid stage: a solid is a solid by its mesh, not by what
// its grid says. Internal to the library.

#include "mesh_builder.h"

namespace prim {

// Settles a solid (a Mesh with positionIds) once it is made and placed:
// 1. A solid with two positions on one float (grid nodes apart that round
//    together, a placement far from the origin that rounds close points
//    together) has the edge between each two collapsed, the two faces on it
//    dropped, where they share an edge and no neighbour but those faces'
//    third corners: the rest of the surface as it was, closed and manifold.
//    Where some pair is not so, it goes through the general stage
//    (welded_solid.h), holes closed where the solid was closed. Either way
//    its faces have area, and what a file holds, whose readers join equal
//    points, is what is checked next.
// 2. A face whose corners lie apart on one line (three points of a small face
//    placed far from the origin) goes, and the face across its long edge is
//    split at its middle corner: no face without area, no position moved.
// 3. A normal that points against the faces at its record (a drawn normal
//    facing inward) is the unit sum of their area vectors instead.
// 4. A solid that says it is closed stays so only where its mesh is: every edge
//    on two faces that run it opposite ways, the faces round every vertex one
//    fan (a point where two sheets meet is split into one a sheet, each moved
//    towards its sheet by a millionth of the shape's size, unless that would
//    make faces cross) and a volume above zero (an inside:
//    not a flat or doubled surface), and no face thinner than a float's step
//    at its corners (which way such a face turns is the rounding's: a part
//    finer than the floats where it lies hold, as a sharp superquadric's tips
//    at fine counts or a small shape placed far off, crosses itself).
//    Otherwise `closed` is false and `notSolid` says why: the surface is
//    written as it is, open.
// gridMade: the solid was made from its grid (grid_solid.h) in its own frame,
// so its edges and the fans round its vertices are right by construction;
// they are counted again only where corners turn out to lie on one float, or
// the shape has no inside. A solid moved off its own
// frame (translated: close points may round together anywhere) is not gridMade.
void settleSolid(Mesh& solid, bool gridMade = false);

// Why a solid with no inside, or whose sheets meet at a point, is none.
extern const char* const noInside;
extern const char* const pinchedSheets;
extern const char* const unmatchedEdges;
extern const char* const thinFaces;
extern const char* const crossingFaces;

} // namespace prim
