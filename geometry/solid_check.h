#pragma once
// The last step of the solid stage: a solid is a solid by its mesh, not by what
// its grid says. Internal to the library.

#include "mesh_builder.h"

namespace prim {

// Settles a solid (a Mesh with positionIds) once it is made and placed:
// 1. A solid with two positions on one float (grid nodes apart that round
//    together, a placement far from the origin that rounds close points
//    together) goes through the general stage (welded_solid.h), holes closed
//    where the solid was closed: its faces have area, and what a file holds,
//    whose readers join equal points, is what is checked next.
// 2. A face whose corners lie apart on one line (three points of a small face
//    placed far from the origin) goes, and the face across its long edge is
//    split at its middle corner: no face without area, no position moved.
// 3. A normal that points against the faces at its record (a drawn normal
//    facing inward) is the unit sum of their area vectors instead.
// 4. A solid that says it is closed stays so only where its mesh is: every edge
//    on two faces that run it opposite ways, the faces round every vertex one
//    fan (no two sheets meeting at a point) and a volume above zero (an inside:
//    not a flat or doubled surface). Otherwise `closed` is false and
//    `notSolid` says why: the surface is written as it is, open.
// gridMade: the solid was made from its grid (grid_solid.h) in its own frame,
// so its edges and the fans round its vertices are right by construction;
// they are counted again only where corners turn out to lie on one float, or
// the shape passes through itself or has no inside. A solid moved off its own
// frame (translated: close points may round together anywhere) is not gridMade.
void settleSolid(Mesh& solid, bool gridMade = false);

// Why a solid with no inside, or whose sheets meet at a point, is none.
extern const char* const noInside;
extern const char* const pinchedSheets;
extern const char* const unmatchedEdges;

} // namespace prim
