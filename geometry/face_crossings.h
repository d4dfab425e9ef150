#pragma once
// Whether the faces of a triangle mesh pass through each other: two faces
// that meet anywhere but at the corners and edges they share. Decided by exact
// predicates on the float corners (a sign is found in doubles where their
// rounding cannot have turned it, else exactly), so a face that only touches
// another, or lies in its plane over it, crosses it, as in CGAL's
// self-intersection test of the same file. Corners are shared where their
// floats are equal, as a reader of the written file joins them. Faces with
// two equal corners, or all three on one line, are no faces and are left out. Internal to the library.

#include <cstdint>
#include <vector>

namespace prim {

// positions: x, y, z per vertex; triangles: three vertex indices each.
bool facesCross(const std::vector<float>& positions, const std::vector<std::uint32_t>& triangles);

} // namespace prim
