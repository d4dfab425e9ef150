#pragma once
// Normals as the files hold them, in every format unit length. A normal that
// cannot be lit, zero or not finite (the superquadric's star and other
// exponents above 2 give infinite and NaN normals where a sine or cosine is 0),
// becomes the mean direction of the usable normals at the other corners of its
// triangles or, failing those, the unit normal of its triangles' summed area
// vectors, or (0, 0, 1). A normal further than unitTolerance from unit length
// (the star's run to 9e28) is scaled to unit length; the others, the drawn ones
// of the round shapes, are written as sent, bit for bit.

#include "mesh_builder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace prim {

// How far from 1 a normal's length (in double from its float components) may
// be and still be written as sent: a float normalised is within this.
constexpr double unitTolerance = 1e-6;

// The replacements for a mesh's normals that cannot be lit, few as they are.
struct NormalRepairs {
    std::vector<std::uint32_t> vertices;  // ascending
    std::vector<float> normals;           // three per vertex, unit length
};

NormalRepairs repairNormals(const Mesh& mesh);

// The normals of a mesh read in vertex order with the repairs in place, unit
// length.
struct NormalReader {
    const Mesh& mesh;
    const NormalRepairs& repairs;
    std::size_t nextRepair = 0;
};

// The normal of vertex v; v must not go down from one call to the next.
void readNormal(NormalReader& reader, std::size_t v, float out[3]);

// Whether triangle t turns its front (counter-clockwise) away from the way its
// corners' normals point, as sent: their sum against its area vector. Corners
// whose normals cannot be lit count for nothing; with none left, false.
bool facesAgainstNormals(const Mesh& mesh, std::size_t t);

// Every normal as the files hold it, for checking the above.
std::vector<float> unitNormals(const Mesh& mesh);

} // namespace prim
