#pragma once
// Normals as the files hold them. A normal that cannot be lit, zero or not
// finite (the superquadric's star and other exponents above 2 give infinite and
// NaN normals where a sine or cosine is 0), is written in no format: it becomes
// the mean direction of the usable normals at the other corners of its
// triangles or, failing those, the unit normal of its triangles' summed area
// vectors, or (0, 0, 1). glTF also requires unit normals: there a normal further
// from unit length than the Khronos validator allows is scaled to unit length.
// Every other normal is written as sent, bit for bit.

#include "mesh_builder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace prim {

// How far from 1 a glTF normal's length may be: the bound the Khronos validator
// checks unit vectors against (ACCESSOR_VECTOR3_NON_UNIT), the length taken in
// double precision from the float components as here.
constexpr double gltfUnitTolerance = 0.00674;

// The replacements for a mesh's normals that cannot be lit, few as they are.
struct NormalRepairs {
    std::vector<std::uint32_t> vertices;  // ascending
    std::vector<float> normals;           // three per vertex, unit length
};

NormalRepairs repairNormals(const Mesh& mesh);

// The normals of a mesh read in vertex order with the repairs in place; with
// `unit`, as glTF takes them.
struct NormalReader {
    const Mesh& mesh;
    const NormalRepairs& repairs;
    bool unit;
    std::size_t nextRepair = 0;
};

// The normal of vertex v; v must not go down from one call to the next.
void readNormal(NormalReader& reader, std::size_t v, float out[3]);

// Whether triangle t turns its front (counter-clockwise) away from the way its
// corners' normals point, as sent: their sum against its area vector. Corners
// whose normals cannot be lit count for nothing; with none left, false.
bool facesAgainstNormals(const Mesh& mesh, std::size_t t);

// Every normal as glTF takes it, for checking the above.
std::vector<float> unitNormals(const Mesh& mesh);

} // namespace prim
