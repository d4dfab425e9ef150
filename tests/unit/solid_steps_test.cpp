// The solid stage's steps for a mesh without a grid, each alone on a small mesh
// made by hand that shows the fault it mends.
#include "mesh_repair.h"
#include "mesh_report.h"
#include "orient.h"
#include "parallel_blocks.h"
#include "solid_fixtures.h"
#include "solid_records.h"
#include "weld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <numeric>
#include <string>
#include <tuple>
#include <vector>

using namespace prim;
using namespace prim::tests;

namespace {

// --- Welding by value ------------------------------------------------------

// The positions by a plain look-up of each point's bits (0.0 and -0.0 alike),
// numbered as first met.
Ids positionsByLookUp(const Floats& p)
{
    std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, std::uint32_t> ids;
    Ids out;
    for (std::size_t v = 0; v < p.size() / 3; v++) {
        const auto key = std::make_tuple(floatKey(p[3 * v]), floatKey(p[3 * v + 1]), floatKey(p[3 * v + 2]));
        out.push_back(ids.emplace(key, std::uint32_t(ids.size())).first->second);
    }
    return out;
}

TEST(WeldByValue, EqualFloatsAreOnePositionAndZeroHasOneSign)
{
    const float nan = std::nanf("");
    Floats large;  // several blocks, on several threads: a small lattice drawn many times over
    for (int k = 0; k < 700000; k++)
        large.insert(large.end(), {float(k % 7), float(k % 11) * 0.5f, float(k % 13) == 0 ? -0.0f : 0.0f});
    const struct {
        const char* name;
        Floats points;
    } cases[] = {
        {"two triangles drawn apart on a shared edge, one corner at -0.0",
         {0, 0, 0, 1, 0, 0, 0, 1, 0, /**/ 1, 0, 0, 1, 1, 0, -0.0f, 1, 0}},
        {"all apart", {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}},
        {"one point three times", {2, 3, 4, 2, 3, 4, 2, 3, 4}},
        {"a NaN equals its own bits", {nan, 0, 0, 1, 0, 0, nan, 0, 0}},
        {"several blocks", large},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Welded w = weldByValue(Floats(c.points));
        const Ids expected = positionsByLookUp(c.points);
        ASSERT_EQ(w.positionOf, expected);
        Ids firstVertex;  // each position's first vertex, as first met
        for (std::uint32_t v = 0; v < expected.size(); v++)
            if (expected[v] == firstVertex.size())
                firstVertex.push_back(v);
        ASSERT_EQ(w.firstVertex, firstVertex);
        ASSERT_EQ(w.points.size(), 3 * firstVertex.size());
        EXPECT_EQ(w.joinedByDistance, 0u);
        // The first vertex at a position gives it its floats, bit for bit.
        for (std::uint32_t p = 0; p < firstVertex.size(); p++)
            for (int k = 0; k < 3; k++)
                ASSERT_EQ(bits(w.points[3 * p + k]), bits(c.points[3 * firstVertex[p] + k]));
    }
}

// --- Welding free edges by distance ------------------------------------------

TEST(WeldFreeEdges, NearlyEqualCornersOfASharedEdgeAreJoined)
{
    // The unit square as two triangles drawn apart: the second's copies of the
    // diagonal's ends lie `steps` floats off the first's. The tolerance is
    // 2^-20 of the square's diagonal: 11.3 floats above 1.0.
    const struct {
        int steps;
        bool joined;
    } cases[] = {{1, true}, {4, true}, {11, true}, {12, false}, {20, false}, {400, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        float off = 1.0f;
        for (int k = 0; k < c.steps; k++)
            off = std::nextafter(off, 2.0f);
        const Floats points = {0, 0, 0, 1, 0, 0, 0, 1, 0, /**/ off, 0, 0, 1, 1, 0, 0, off, 0};
        const Ids faces = {0, 1, 2, 3, 4, 5};
        const Welded w = weldFreeEdges(weldByValue(Floats(points)), faces);
        EXPECT_EQ(w.joinedByDistance, c.joined ? 2u : 0u);
        // Joined, the later copies take the smaller position ids, the first
        // triangle's, and their floats.
        EXPECT_EQ(w.positionOf[3], c.joined ? w.positionOf[1] : 3u);
        EXPECT_EQ(w.positionOf[5], c.joined ? w.positionOf[2] : 5u);
        EXPECT_EQ(w.points[3 * w.positionOf[3]], c.joined ? 1.0f : off);
        EXPECT_EQ(w.points[3 * w.positionOf[5] + 1], c.joined ? 1.0f : off);
        Mesh joined = solidOf(w.points, {w.positionOf[0], w.positionOf[1], w.positionOf[2], w.positionOf[3],
                                         w.positionOf[4], w.positionOf[5]});
        EXPECT_EQ(meshReport(joined).boundaryEdges, c.joined ? 4u : 6u);
    }
}

TEST(WeldFreeEdges, PositionsInsideTheSurfaceStay)
{
    // A closed octahedron and a loose triangle, one corner of it a float short
    // of the octahedron's +x corner: that corner is on free edges, the
    // octahedron's is not, and nothing is joined.
    Floats points;
    Ids faces;
    octahedron(points, faces, 0.0f);
    points.insert(points.end(), {std::nextafter(1.0f, 0.0f), 0, 0, 1, 0, 2, 1, 1, 2});
    faces.insert(faces.end(), {6, 7, 8});
    const Welded w = weldFreeEdges(weldByValue(Floats(points)), faces);
    EXPECT_EQ(w.joinedByDistance, 0u);
    EXPECT_NE(w.positionOf[6], w.positionOf[0]);
}

// --- Repair ----------------------------------------------------------------

TEST(DropDegenerateFaces, FacesWithTwoCornersJoinedGo)
{
    // A fan of three faces about vertex 0, its positions joined by the case's
    // welding: where two corners of a face are on one position, it is a sliver.
    const Ids faces = {0, 1, 2, /**/ 0, 2, 3, /**/ 0, 3, 4};
    const struct {
        const char* name;
        Ids positionOf;
        Ids kept;  // faces of `faces`, by index
    } cases[] = {
        {"nothing joined", {0, 1, 2, 3, 4}, {0, 1, 2}},
        {"3 joined to 2", {0, 1, 2, 2, 3}, {0, 2}},
        {"all of the fan's rim joined", {0, 1, 1, 1, 1}, {}},
        {"a corner joined to the centre", {0, 1, 2, 0, 3}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const KeptFaces k = dropDegenerateFaces(Ids(faces), c.positionOf);
        EXPECT_EQ(k.triangles, facesAt(faces, c.kept));
        EXPECT_EQ(k.dropped, 3 - c.kept.size());
    }
}

TEST(DropDuplicateFaces, FinsGoAndOneOfRepeatedFacesStays)
{
    // An octahedron's faces (0 .. 7), then what a drawing may add over its
    // positions. Vertex 6 lies where vertex 0 does.
    Floats points;
    Ids base;
    octahedron(points, base, 0.0f);
    const Ids positionOf = {0, 1, 2, 3, 4, 5, 0};
    const struct {
        const char* name;
        Ids added;  // faces 8 on
        Ids kept;   // of all the faces, by index
    } cases[] = {
        {"nothing repeated", {}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"a repeat of face 0, by another vertex", {6, 2, 4}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"a repeat of face 0, its corners rotated", {2, 4, 0}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"a fin: face 0 wound the other way", {0, 4, 2}, {1, 2, 3, 4, 5, 6, 7}},
        {"a fin by the other vertex", {6, 4, 2}, {1, 2, 3, 4, 5, 6, 7}},
        {"face 0 reversed twice: the first reversed one stays", {0, 4, 2, 4, 2, 0}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"face 0 reversed once and repeated once", {0, 4, 2, 0, 2, 4}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"a fin over positions no other face has", {0, 1, 5, 0, 5, 1}, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Ids faces = base;
        faces.insert(faces.end(), c.added.begin(), c.added.end());
        const KeptFaces k = dropDuplicateFaces(Ids(faces), positionOf);
        EXPECT_EQ(k.triangles, facesAt(faces, c.kept));
        EXPECT_EQ(k.dropped, faces.size() / 3 - c.kept.size());
    }
}

// The bipyramid over a k-gon in the plane y = 0, apexes at y = +-1, wound outward:
// the ring 0 .. k - 1, the top apex k, the bottom one k + 1; the top's faces first.
void bipyramid(int k, Floats& points, Ids& faces)
{
    for (int i = 0; i < k; i++) {
        const double a = 2.0 * 3.14159265358979 * i / k;
        points.insert(points.end(), {float(std::cos(a)), 0.0f, float(-std::sin(a))});
    }
    points.insert(points.end(), {0, 1, 0, 0, -1, 0});
    const std::uint32_t top = std::uint32_t(k), bottom = std::uint32_t(k + 1);
    for (std::uint32_t i = 0; i < std::uint32_t(k); i++)
        faces.insert(faces.end(), {i, (i + 1) % k, top});
    for (std::uint32_t i = 0; i < std::uint32_t(k); i++)
        faces.insert(faces.end(), {(i + 1) % k, i, bottom});
}

TEST(CloseHoles, AHoleOfKVerticesGetsAFanOfKMinusTwoFaces)
{
    for (const int k : {3, 4, 5, 8}) {
        SCOPED_TRACE(k);
        Floats points;
        Ids whole;
        bipyramid(k, points, whole);
        const MeshReport full = meshReport(solidOf(points, whole));
        ASSERT_TRUE(full.closed);
        ASSERT_GT(full.volume, 0.0);
        // Without its bottom faces: a cone open on its k-gon.
        const Ids open(whole.begin(), whole.begin() + 3 * k);
        const Ids closed = closeHoles(Ids(open), apart(points));
        ASSERT_EQ(closed.size(), open.size() + 3 * std::size_t(k - 2));
        EXPECT_TRUE(std::equal(open.begin(), open.end(), closed.begin()));
        for (std::size_t c = open.size(); c < closed.size(); c++)
            EXPECT_LT(closed[c], std::uint32_t(k));  // on the rim: no new vertex, not the apex
        const MeshReport r = meshReport(solidOf(points, closed));
        EXPECT_TRUE(r.closed);
        EXPECT_EQ(r.misorientedEdges, 0u);
        EXPECT_EQ(r.euler, 2);
        // The flat fan covers the k-gon: the cone's volume, half the bipyramid's.
        EXPECT_NEAR(r.volume, full.volume / 2.0, 1e-6 * full.volume);
    }
}

TEST(CloseHoles, AClosedSurfaceIsLeftAsItIs)
{
    Floats points;
    Ids faces;
    bipyramid(5, points, faces);
    EXPECT_EQ(closeHoles(Ids(faces), apart(points)), faces);
}

// --- Winding ---------------------------------------------------------------

TEST(Orient, PiecesAgreeWithinAndFaceOut)
{
    Floats one, two;
    Ids outward, pair;
    octahedron(one, outward, 0.0f);
    octahedron(two, pair, 0.0f);
    octahedron(two, pair, 3.0f);
    const Ids inward = turned(outward, 0, 8);
    const Ids pairOneInward = turned(pair, 8, 16);
    const Floats square = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const Ids squareFaces = {0, 1, 2, 0, 2, 3};  // counter-clockwise seen from +z
    Floats upNormals(12, 0.0f), downNormals(12, 0.0f);
    for (int v = 0; v < 4; v++) {
        upNormals[3 * v + 2] = 1.0f;
        downNormals[3 * v + 2] = -1.0f;
    }
    const struct {
        const char* name;
        Floats points;
        Ids faces;
        Floats normals;
        std::size_t turned;  // how many of the faces the fixture has the wrong way
        bool closed;
    } cases[] = {
        {"closed, outward", one, outward, Floats(one.size(), 0.0f), 0, true},
        {"closed, inside out", one, inward, Floats(one.size(), 0.0f), 8, true},
        {"closed, one face turned", one, turned(outward, 5), Floats(one.size(), 0.0f), 1, true},
        {"closed, all but one face turned", one, turned(inward, 5), Floats(one.size(), 0.0f), 7, true},
        {"two pieces, the second inside out", two, pairOneInward, Floats(two.size(), 0.0f), 8, true},
        {"open, with its normals", square, squareFaces, upNormals, 0, false},
        {"open, against its normals", square, squareFaces, downNormals, 2, false},
        {"open, one face against the other", square, turned(squareFaces, 1), upNormals, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Oriented o = orient(Ids(c.faces), apart(c.points), c.normals);
        EXPECT_EQ(o.closed, c.closed);
        EXPECT_EQ(o.turnedFaces, c.turned);
        ASSERT_EQ(o.triangles.size(), c.faces.size());
        // Each face as given or turned, in its place.
        std::size_t changed = 0;
        for (std::size_t f = 0; f < c.faces.size() / 3; f++) {
            const Ids given(c.faces.begin() + 3 * f, c.faces.begin() + 3 * f + 3);
            const Ids now(o.triangles.begin() + 3 * f, o.triangles.begin() + 3 * f + 3);
            EXPECT_TRUE(now == given || now == turned(given, 0)) << f;
            changed += now != given;
        }
        EXPECT_EQ(changed, o.turnedFaces);
        const MeshReport r = meshReport(solidOf(c.points, o.triangles));
        EXPECT_EQ(r.misorientedEdges, 0u);
        if (c.closed) {
            EXPECT_GT(r.volume, 0.0);
            continue;
        }
        // Open: each face counter-clockwise seen from where the normals point.
        for (std::size_t f = 0; f < 2; f++) {
            const std::uint32_t* t = &o.triangles[3 * f];
            const float* a = &c.points[3 * t[0]];
            const float* b = &c.points[3 * t[1]];
            const float* d = &c.points[3 * t[2]];
            const double z = (b[0] - a[0]) * (d[1] - a[1]) - (b[1] - a[1]) * (d[0] - a[0]);
            EXPECT_GT(z * c.normals[2], 0.0);
        }
    }
}

// --- Records ---------------------------------------------------------------

TEST(SolidRecords, ACreaseOrSeamKeepsARecordOfItsOwn)
{
    // Two triangles folded along a shared edge, drawn apart: vertices 0 1 2 and
    // 4 6 5, where 4 and 5 lie where 1 and 2 do. Vertex 3, at a position of its
    // own, and vertex 7, where vertex 0 lies, are corners of no face. Every
    // vertex but 4, 5 and 7 has normal n and texture coordinate (0, 0); 4 and 5
    // have those of the case, 7 others of its own.
    const Floats points = {0, 0, 0, 1, 0, 0, 0, 1, 0, /**/ 5, 5, 5, /**/ 1, 1, 1};
    Welded w;
    w.positionOf = {0, 1, 2, 3, 1, 2, 4, 0};
    w.firstVertex = {0, 1, 2, 3, 6};
    w.points = points;
    const Ids faces = {0, 1, 2, 4, 6, 5};
    const float n[3] = {0.0f, 0.0f, 1.0f};
    const struct {
        const char* name;
        float normal[3];
        float tex[2];
        bool textured;
        std::size_t records;  // the fixture's: four used positions, and one record a distinct vertex more
    } cases[] = {
        {"flat: one normal", {0, 0, 1}, {0, 0}, false, 4},
        {"within 1e-6", {5e-7f, 0, 1}, {0, 0}, false, 4},
        {"-0.0 is 0.0", {-0.0f, -0.0f, 1}, {0, 0}, false, 4},
        {"a crease", {0.0f, 0.7071068f, 0.7071068f}, {0, 0}, false, 6},
        {"just beyond 1e-6", {2e-6f, 0, 1}, {0, 0}, false, 6},
        {"a texture seam", {0, 0, 1}, {1, 0}, true, 6},
        {"texture coordinates within 1e-6", {0, 0, 1}, {5e-7f, 0}, true, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Floats normals, tex;
        for (std::uint32_t v = 0; v < 7; v++) {
            const bool other = v == 4 || v == 5;
            normals.insert(normals.end(), other ? c.normal : n, (other ? c.normal : n) + 3);
            const float none[2] = {0, 0};
            if (c.textured)
                tex.insert(tex.end(), other ? c.tex : none, (other ? c.tex : none) + 2);
        }
        normals.insert(normals.end(), {1, 0, 0});
        if (c.textured)
            tex.insert(tex.end(), {0.5f, 0.5f});
        const SolidRecords r = solidRecords(Welded(w), Ids(faces), normals, tex);
        const Mesh& s = r.solid;
        ASSERT_EQ(s.vertexCount(), c.records);
        ASSERT_EQ(s.normals.size(), 3 * c.records);
        ASSERT_EQ(s.texCoords.size(), c.textured ? 2 * c.records : 0u);
        ASSERT_EQ(s.positionIds.size(), c.records);
        EXPECT_EQ(positionCount(s), 4u);
        // The vertex-to-record map: each used vertex's record is at its point,
        // with its own values within 1e-6; the first four records are the used
        // positions' first vertices' own; the unused vertex has none.
        ASSERT_EQ(r.recordOf.size(), 8u);
        EXPECT_EQ(r.recordOf[3], detail::none);
        EXPECT_EQ(r.recordOf[7], detail::none);
        for (const std::uint32_t v : {0u, 1u, 2u, 4u, 5u, 6u}) {
            const std::uint32_t rec = r.recordOf[v];
            ASSERT_LT(rec, c.records);
            for (int k = 0; k < 3; k++) {
                EXPECT_EQ(bits(s.positions[3 * rec + k]), bits(points[3 * w.positionOf[v] + k]));
                EXPECT_NEAR(s.normals[3 * rec + k], normals[3 * v + k], 1e-6);
            }
            if (c.textured) {
                for (int k = 0; k < 2; k++)
                    EXPECT_NEAR(s.texCoords[2 * rec + k], tex[2 * v + k], 1e-6);
            }
            const std::uint32_t first = w.firstVertex[w.positionOf[v]];
            EXPECT_EQ(rec < 4, rec == r.recordOf[first]);
        }
        for (std::uint32_t p = 0; p < 4; p++)
            EXPECT_EQ(s.positionIds[p], p);
        for (std::size_t rec = 4; rec < c.records; rec++)
            EXPECT_LT(s.positionIds[rec], 4u);
        EXPECT_EQ(r.recordOf[4] == r.recordOf[1], c.records == 4);
        EXPECT_EQ(r.recordOf[5] == r.recordOf[2], c.records == 4);
        // The faces, in order, over the records of their corners.
        Ids expected;
        for (const std::uint32_t v : faces)
            expected.push_back(r.recordOf[v]);
        EXPECT_EQ(s.triangles, expected);
    }
}

TEST(SolidRecords, AnApexOfManyNormalsKeepsOneRecordEachAndReusesThem)
{
    // A fan of 60 faces round an apex, as a cone's apex is drawn: each face's
    // apex vertex has a normal of its own, the rim vertices share one. Past 32
    // records a position's records are also found by their values. Apex
    // vertices 0 .. 39 have 40 normals round the axis, 40 and 41 the first of
    // them plus 1.5e-6 and 3e-6 along x (each a record of its own), and the
    // later ones repeat one of those; the last lies between 40's and 41's,
    // within 1e-6 of both, and takes the earlier record.
    const int faces = 60;
    const auto ring = [](int i) {
        const double a = 2.0 * 3.14159265358979 * i / 40;
        return Floats{float(std::cos(a)), 0.5f, float(std::sin(a))};
    };
    const auto along = [&](double dx) { return Floats{float(1.0 + dx), 0.5f, 0.0f}; };
    std::vector<Floats> apex;
    std::vector<int> sameAs;  // the apex vertex whose record it takes, or -1 for a record of its own
    for (int i = 0; i < 40; i++) {
        apex.push_back(ring(i));
        sameAs.push_back(-1);
    }
    apex.push_back(along(1.5e-6));
    apex.push_back(along(3e-6));
    sameAs.insert(sameAs.end(), {-1, -1});
    for (int i = 42; i < faces - 1; i++) {
        apex.push_back(ring((i * 7) % 40));
        sameAs.push_back((i * 7) % 40);
    }
    apex.push_back(along(2.25e-6));
    sameAs.push_back(40);

    Floats points = {0, 1, 0}, normals;
    Ids triangles, positionOf;
    for (int i = 0; i < faces; i++) {
        const double a = 2.0 * 3.14159265358979 * i / faces;
        points.insert(points.end(), {float(std::cos(a)), 0.0f, float(std::sin(a))});
    }
    // Vertices: the apex once a face (0 .. faces - 1), then the rim.
    for (int i = 0; i < faces; i++) {
        normals.insert(normals.end(), apex[i].begin(), apex[i].end());
        positionOf.push_back(0);
    }
    for (int i = 0; i < faces; i++) {
        normals.insert(normals.end(), {0.0f, -1.0f, 0.0f});
        positionOf.push_back(std::uint32_t(1 + i));
    }
    for (int i = 0; i < faces; i++)
        triangles.insert(triangles.end(), {std::uint32_t(i), std::uint32_t(faces + (i + 1) % faces),
                                           std::uint32_t(faces + i)});
    Welded w;
    w.positionOf = positionOf;
    w.points = points;
    w.firstVertex.push_back(0);
    for (int i = 0; i < faces; i++)
        w.firstVertex.push_back(std::uint32_t(faces + i));
    const SolidRecords r = solidRecords(std::move(w), Ids(triangles), normals, {});
    const std::size_t own = std::size_t(std::count(sameAs.begin(), sameAs.end(), -1));
    EXPECT_EQ(positionCount(r.solid), std::size_t(1 + faces));
    EXPECT_EQ(r.solid.vertexCount(), std::size_t(faces) + own);
    for (int i = 0; i < faces; i++) {
        SCOPED_TRACE(i);
        const std::uint32_t rec = r.recordOf[std::uint32_t(i)];
        EXPECT_EQ(r.solid.positionIds[rec], 0u);
        const int source = sameAs[i] < 0 ? i : sameAs[i];
        for (int k = 0; k < 3; k++)
            EXPECT_EQ(r.solid.normals[3 * rec + k], apex[source][k]);
        EXPECT_EQ(rec, r.recordOf[std::uint32_t(source)]);
    }
}

} // namespace
