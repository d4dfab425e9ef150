#pragma once
// Winding: a welded mesh's faces turned so that it faces one way. Internal to
// the library.

#include "weld.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace prim {

struct Oriented {
    std::vector<std::uint32_t> triangles;  // the faces given, some turned
    std::size_t turnedFaces = 0;
    bool closed = false;  // there are faces, and every piece is closed
};

// The faces (vertex ids of the mesh as drawn, three a face, lying at the
// welding's positions) turned, where they need to be, in two passes:
// 1. Neighbours agree: faces are gathered into pieces, breadth first from each
//    piece's least face, through the edges on two faces exactly, and each face
//    reached is wound to run the shared edge against the face it was reached
//    from. (A piece that cannot agree all round, a Moebius strip, keeps the
//    winding each face got when first reached.)
// 2. Each piece as a whole: a closed one (every edge of its faces on two faces)
//    so that its signed volume is positive (counter-clockwise seen from
//    outside), an open one so that its faces agree with `normals` (per drawn
//    vertex) on the whole. An edge on three faces or more joins none of them
//    and leaves their pieces open.
// A face is turned by swapping its last two corners; the faces keep their order.
// Before: degenerate faces dropped, and duplicates where there are any
// (mesh_repair.h).
Oriented orient(std::vector<std::uint32_t>&& triangles, const Welded& welded, const std::vector<float>& normals);

} // namespace prim
