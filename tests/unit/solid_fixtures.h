#pragma once
// Small meshes made by hand for the tests of the solid stage's steps, and the
// comparison of two solids.

#include "mesh_builder.h"
#include "solid.h"
#include "weld.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <numeric>
#include <utility>
#include <vector>

namespace prim::tests {

using Ids = std::vector<std::uint32_t>;
using Floats = std::vector<float>;

// Every vertex a position of its own.
inline Welded apart(const Floats& points)
{
    Welded w;
    w.points = points;
    w.positionOf.resize(points.size() / 3);
    std::iota(w.positionOf.begin(), w.positionOf.end(), 0u);
    w.firstVertex = w.positionOf;
    return w;
}

// A mesh of these positions and faces, each vertex its own position (a solid's
// form, so that meshReport reads the faces by these ids).
inline Mesh solidOf(const Floats& points, const Ids& triangles)
{
    Mesh m;
    m.positions = points;
    m.normals.assign(points.size(), 0.0f);
    m.triangles = triangles;
    m.positionIds.resize(points.size() / 3);
    std::iota(m.positionIds.begin(), m.positionIds.end(), 0u);
    return m;
}

// Faces first .. last - 1 turned.
inline Ids turned(Ids faces, std::size_t first, std::size_t last)
{
    for (std::size_t f = first; f < last; f++)
        std::swap(faces[3 * f + 1], faces[3 * f + 2]);
    return faces;
}
inline Ids turned(const Ids& faces, std::size_t face) { return turned(faces, face, face + 1); }

// Faces `which` of `faces`, in that order.
inline Ids facesAt(const Ids& faces, const Ids& which)
{
    Ids out;
    for (const std::uint32_t f : which)
        out.insert(out.end(), faces.begin() + 3 * f, faces.begin() + 3 * f + 3);
    return out;
}

inline std::uint32_t bits(float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// The octahedron of radius 1 about (cx, 0, 0), wound outward, appended.
inline void octahedron(Floats& points, Ids& faces, float cx)
{
    const std::uint32_t o = std::uint32_t(points.size() / 3);
    const float p[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const auto& q : p)
        points.insert(points.end(), {q[0] + cx, q[1], q[2]});
    // +x, +y, +z = 0, 2, 4 counter-clockwise seen from outside, and so on round.
    const std::uint32_t f[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                                   {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    for (const auto& t : f)
        faces.insert(faces.end(), {o + t[0], o + t[1], o + t[2]});
}

// Two solids alike, float for float, and what the stage did to them.
inline void expectSameSolid(const Mesh& a, const SolidStats& as, const Mesh& b, const SolidStats& bs)
{
    EXPECT_EQ(a.positions, b.positions);
    EXPECT_EQ(a.normals, b.normals);
    EXPECT_EQ(a.texCoords, b.texCoords);
    EXPECT_EQ(a.positionIds, b.positionIds);
    EXPECT_EQ(a.triangles, b.triangles);
    EXPECT_EQ(a.closed, b.closed);
    EXPECT_EQ(as.positions, bs.positions);
    EXPECT_EQ(as.weldedByTolerance, bs.weldedByTolerance);
    EXPECT_EQ(as.droppedFaces, bs.droppedFaces);
    EXPECT_EQ(as.duplicateFaces, bs.duplicateFaces);
    EXPECT_EQ(as.turnedFaces, bs.turnedFaces);
}

} // namespace prim::tests
