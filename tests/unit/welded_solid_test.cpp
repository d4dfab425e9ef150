// The solid stage for a mesh without a grid, its steps in order (welded_solid.h).
#include "mesh_report.h"
#include "one_processor.h"
#include "primitives.h"
#include "solid_fixtures.h"
#include "welded_solid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace prim;
using namespace prim::tests;

namespace {

// A mesh drawn as loose faces: each with three vertices of its own and its face
// normal, the one its winding gives (so creases everywhere).
Mesh looseFaces(const Floats& points, const Ids& faces)
{
    Mesh m;
    for (std::size_t f = 0; f < faces.size() / 3; f++) {
        const float* a = &points[3 * faces[3 * f]];
        const float* b = &points[3 * faces[3 * f + 1]];
        const float* c = &points[3 * faces[3 * f + 2]];
        const float normal[3] = {(b[1] - a[1]) * (c[2] - a[2]) - (b[2] - a[2]) * (c[1] - a[1]),
                                 (b[2] - a[2]) * (c[0] - a[0]) - (b[0] - a[0]) * (c[2] - a[2]),
                                 (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])};
        for (const float* p : {a, b, c}) {
            m.triangles.push_back(std::uint32_t(m.vertexCount()));
            m.positions.insert(m.positions.end(), p, p + 3);
            m.normals.insert(m.normals.end(), normal, normal + 3);
        }
    }
    return m;
}

TEST(WeldedSolid, MendsAMeshOfLooseFaces)
{
    // An octahedron's faces as loose faces, with the faults of the case: each
    // a closed solid of 6 positions once mended.
    Floats octa;
    Ids outward;
    octahedron(octa, outward, 0.0f);
    const float off = std::nextafter(1.0f, 2.0f);
    Floats withSliverCorner = octa;
    withSliverCorner.insert(withSliverCorner.end(), {off, 0, 0});  // position 6, a float from position 0
    Ids sliver = outward;
    sliver.insert(sliver.end(), {0, 6, 2});
    Ids repeated = outward;
    repeated.insert(repeated.end(), {0, 2, 4, /* a fin: */ 0, 1, 5, 0, 5, 1});
    const struct {
        const char* name;
        Floats points;
        Ids faces;
        bool nudgeFirst;  // the first vertex drawn a float off in x
        std::size_t welded, dropped, duplicates, turned;
    } cases[] = {
        {"as they should be", octa, outward, false, 0, 0, 0, 0},
        {"inside out, one corner a float off", octa, turned(outward, 0, 8), true, 1, 0, 0, 8},
        {"one face turned", octa, turned(outward, 3), false, 0, 0, 0, 1},
        {"a sliver with a corner a float off", withSliverCorner, sliver, false, 1, 1, 0, 0},
        {"a face drawn twice, and a fin", octa, repeated, false, 0, 0, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m = looseFaces(c.points, c.faces);
        if (c.nudgeFirst)
            m.positions[0] = std::nextafter(m.positions[0], 2.0f);
        const std::size_t vertices = m.vertexCount();
        SolidStats stats;
        const Mesh s = weldedSolid(std::move(m), &stats);
        EXPECT_TRUE(m.positions.empty());  // consumed
        const MeshReport r = meshReport(s);
        EXPECT_TRUE(s.closed);
        EXPECT_TRUE(r.closed);
        EXPECT_EQ(r.euler, 2);
        EXPECT_GT(r.volume, 0.0);
        EXPECT_EQ(stats.verticesIn, vertices);
        EXPECT_EQ(stats.positions, 6u);
        EXPECT_EQ(stats.weldedByTolerance, c.welded);
        EXPECT_EQ(stats.droppedFaces, c.dropped);
        EXPECT_EQ(stats.duplicateFaces, c.duplicates);
        EXPECT_EQ(stats.turnedFaces, c.turned);
        EXPECT_EQ(stats.closingFaces + stats.newVertices, 0u);
        EXPECT_EQ(s.vertexCount(), 24u);  // each corner of the 8 faces its face's normal
    }
}

// A shape's mesh as drawn, its grids with it.
struct Drawing {
    const char* name;
    void (*draw)(MeshBuilder&);
    Mesh mesh() const
    {
        MeshBuilder b;
        draw(b);
        return buildMesh(std::move(b));
    }
};

TEST(WeldedSolid, LooksAtNoGrid)
{
    const Drawing cases[] = {
        {"sphere", [](MeshBuilder& b) { sphere(b, {0, 0, 0}, 1.0, 24); }},
        {"torus", [](MeshBuilder& b) { torus(b, 20, 12, 0.2f, 1.0f); }},
        {"cone", [](MeshBuilder& b) { conic(b, {0, 0.6f, 0}, {0, -0.6f, 0}, 0.0, 0.2, 16, 1, 1); }},
    };
    for (const Drawing& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh drawn = c.mesh();
        ASSERT_FALSE(drawn.grids.empty());
        Mesh bare = drawn;
        bare.grids.clear();
        SolidStats withStats, bareStats;
        const Mesh with = weldedSolid(std::move(drawn), &withStats);
        const Mesh without = weldedSolid(std::move(bare), &bareStats);
        EXPECT_TRUE(with.grids.empty());
        expectSameSolid(with, withStats, without, bareStats);
    }
}

TEST(WeldedSolid, ALargeMeshGivesTheSameSolidOnOneThread)
{
    // Several blocks of every step, without their grids: a seam welded by value
    // and free edges welded by distance (the torus's), a cover drawn twice whose
    // faces are duplicates (the sphere's).
    const Drawing cases[] = {
        {"torus", [](MeshBuilder& b) { torus(b, 1500, 800, 0.2f, 1.0f); }},
        {"sphere", [](MeshBuilder& b) { sphere(b, {0, 0, 0}, 1.0, 800); }},
    };
    for (const Drawing& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh drawn = c.mesh();
        drawn.grids.clear();
        SolidStats manyStats, singleStats;
        const Mesh many = weldedSolid(Mesh(drawn), &manyStats);
        Mesh single;
        if (!tests::onOneProcessor([&] {
                EXPECT_EQ(solidThreads(), 1u);
                single = weldedSolid(std::move(drawn), &singleStats);
            }))
            GTEST_SKIP() << "this thread may run on one processor only: no second thread count to compare";
        ASSERT_GT(positionCount(many), std::size_t(1) << 18);
        expectSameSolid(many, manyStats, single, singleStats);
    }
}

} // namespace
