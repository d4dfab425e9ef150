#pragma once
// The records of a solid (solid.h): a position, normal and texture coordinate
// each, made from a welded mesh's vertices. Internal to the library.

#include "mesh_builder.h"
#include "weld.h"

#include <cstdint>
#include <vector>

namespace prim {

struct SolidRecords {
    // Positions, normals, texture coordinates (where the drawing has them),
    // positionIds and the triangles over the records; nothing else set.
    Mesh solid;
    // Per drawn vertex: its record in `solid`, or detail::none for a vertex no
    // face uses.
    std::vector<std::uint32_t> recordOf;
};

// The records of the positions the faces use, the drawing's `normals` (three a
// vertex) and `texCoords` (two a vertex, or none), and the faces over them:
// - Records 0 .. P - 1 are the P positions some face uses, in the order of
//   their ids, each with the normal and texture coordinate of the position's
//   first vertex (positionIds[r] == r).
// - A vertex whose normal or texture coordinate differs from its position's
//   first record's by more than 1e-6 in some component (or 1e-6 of its size,
//   where that is above 1: a crease, a texture seam) takes the first of its
//   position's later records that it matches so, or else a record of its own
//   after all those before it, at the same position with its own values.
//   (0.0 and -0.0 are one value; a NaN matches the same NaN only.)
// - The floats are the drawing's: the positions' points, the vertices' normals
//   and texture coordinates as they were sent.
// Faces keep their order and their corners' order, each corner now its
// vertex's record.
SolidRecords solidRecords(Welded&& welded, std::vector<std::uint32_t>&& triangles, const std::vector<float>& normals,
                          const std::vector<float>& texCoords);

} // namespace prim
