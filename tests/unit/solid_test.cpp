// The solid stage: closed, manifold, outward solids from every closed shape at
// the extremes of its parameters; open shapes welded and consistently wound;
// every float one the drawing sent; volumes that converge to the closed forms.
#include "primitives.h"
#include "one_processor.h"
#include "solid.h"
#include "solid_fixtures.h"
#include "superquadric.h"
#include "turns.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace prim;

namespace {

using Draw = std::function<void(MeshBuilder&)>;

// buildMesh takes the builder by move, so each call replays the drawing into a fresh one. Tests
// that need both the drawing and its solid call this twice with the same Draw and rely on it
// sending the same floats both times.
Mesh drawn(const Draw& draw)
{
    MeshBuilder b;
    draw(b);
    return buildMesh(std::move(b));
}

// The latitude range u spans half a turn, pole to pole, for an ellipsoid and a full turn for a
// toroid, whose section closes on itself; v is a full turn in both. Callers that want an open
// shape narrow a range afterwards.
SuperQuadric superquadric(float ns, float ew, int u, int v, bool toroid, float inner = 2.0f)
{
    // The empty braces zero the fields not assigned below, so the structure holds no indeterminate
    // values.
    SuperQuadric sq{};
    sq.xScale = sq.yScale = sq.zScale = 1.0f;
    sq.innerRadius = inner;
    sq.nsFactor = ns;
    sq.ewFactor = ew;
    sq.uInit = toroid ? -sqPi : -sqHalfPi;
    sq.uFinal = toroid ? sqPi : sqHalfPi;
    sq.vInit = -sqPi;
    sq.vFinal = sqPi;
    sq.uSegments = u;
    sq.vSegments = v;
    sq.sFinal = sq.tFinal = 1.0f;
    return sq;
}

// The parameters are captured by value because the returned Draw runs long after this call has
// ended.
Draw ellipsoid(float ns, float ew, int u, int v)
{
    return [=](MeshBuilder& b) { sqSolidEllipsoid(b, superquadric(ns, ew, u, v, false), 1); };
}

Draw toroid(float ns, float ew, int u, int v, float inner = 2.0f)
{
    return [=](MeshBuilder& b) { sqSolidToroid(b, superquadric(ns, ew, u, v, true, inner), 1); };
}

// Being at namespace scope, it can be named by lambdas with an empty capture list; locals such as
// top and bottom need [=].
const CVector3 origin = {0.0f, 0.0f, 0.0f};

// One row of the table shared by the closed-shape test and the winding test. The name is more than
// a label: WindingAgreesWithTheNormals searches it for "spindle", so renaming that row would bring
// it back into the winding check.
struct ClosedCase {
    const char* name;
    Draw draw;
    int euler;  // 2 sphere-like, 0 torus-like
};

std::vector<ClosedCase> closedCases()
{
    // Copied into the lambdas by [=], since these locals are gone by the time the returned list is
    // drawn.
    const CVector3 top = {0.0f, 0.6f, 0.0f}, bottom = {0.0f, -0.6f, 0.0f};
    // Some rows test the limits of the input. The sphere with n=-101 and r=-2 must still give a
    // positive volume. The wedges stop at 1.570796325, about 2e-9 short of half pi, and must still
    // close at the poles with Euler characteristic 2.
    return {
        {"sphere n=4 (minimum)", [](MeshBuilder& b) { sphere(b, origin, 1.0, 4); }, 2},
        {"sphere n=5", [](MeshBuilder& b) { sphere(b, origin, 1.0, 5); }, 2},
        {"sphere n=6", [](MeshBuilder& b) { sphere(b, origin, 1.0, 6); }, 2},
        {"sphere n=7", [](MeshBuilder& b) { sphere(b, origin, 1.0, 7); }, 2},
        {"sphere n=100", [](MeshBuilder& b) { sphere(b, origin, 1.0, 100); }, 2},
        {"sphere n=-101 r=-2", [](MeshBuilder& b) { sphere(b, {1, 2, 3}, -2.0, -101); }, 2},
        {"sphere r=1e-6", [](MeshBuilder& b) { sphere(b, origin, 1e-6, 40); }, 2},
        {"sphere r=100 off centre", [](MeshBuilder& b) { sphere(b, {50, -20, 7}, 100.0, 64); }, 2},
        {"wedge, whole sphere", [](MeshBuilder& b) { sphereWedge(b, origin, 1.0, 50, 0, 0.0, twoPI, -1.570796325, 1.570796325); }, 2},
        {"wedge, whole sphere, triangles n=4", [](MeshBuilder& b) { sphereWedge(b, origin, 1.0, 4, 1, 0.0, twoPI, -1.570796325, 1.570796325); }, 2},
        {"cone, apex up", [=](MeshBuilder& b) { conic(b, top, bottom, 0.0, 0.2, 100, 1, 1); }, 2},
        {"cone, apex down, m=3 (minimum)", [=](MeshBuilder& b) { conic(b, top, bottom, 0.2, 0.0, 3, 1, 1); }, 2},
        {"cylinder", [=](MeshBuilder& b) { conic(b, top, bottom, 0.3, 0.3, 200, 1, 1); }, 2},
        {"frustum, slanted axis", [](MeshBuilder& b) { conic(b, {1, 2, 3}, {-1, 0.5f, 2}, 0.3, 0.05, 150, 1, 1); }, 2},
        {"thin rod", [=](MeshBuilder& b) { conic(b, top, bottom, 1e-5, 1e-5, 50, 1, 1); }, 2},
        {"torus 50x50", [](MeshBuilder& b) { torus(b, 50, 50, 0.1f, 1.8f); }, 0},
        {"torus 3x3 (minimum)", [](MeshBuilder& b) { torus(b, 3, 3, 0.2f, 0.5f); }, 0},
        // Enough wraps that the seam's skewed quads (two ring steps long) stay
        // inside the tube: with fewer, a thin tube's drawing cuts through itself.
        {"torus, tiny tube", [](MeshBuilder& b) { torus(b, 2000, 12, 1e-4f, 1.0f); }, 0},
        {"spindle torus", [](MeshBuilder& b) { torus(b, 50, 50, 0.55f, 0.2f); }, 0},
        {"band twist 0.9", [](MeshBuilder& b) { mobius(b, 5, 50, 0.9f, 0.2f, 0.8f); }, 0},
        {"band twist 0 (hexagonal torus)", [](MeshBuilder& b) { mobius(b, 6, 50, 0.0f, 0.3f, 1.5f); }, 0},
        {"band twist -10", [](MeshBuilder& b) { mobius(b, 3, 60, -10.0f, 0.2f, 0.8f); }, 0},
        {"superellipsoid 1,1", ellipsoid(1, 1, 8, 8), 2},
        {"superellipsoid 1,1, u=2 v=3 (minimum)", ellipsoid(1, 1, 2, 3), 2},
        {"superellipsoid 0,0 (cube)", ellipsoid(0, 0, 8, 8), 2},
        {"superellipsoid 0,1 (cylinder)", ellipsoid(0, 1, 8, 8), 2},
        {"superellipsoid 1,0 (pillow)", ellipsoid(1, 0, 8, 8), 2},
        {"superellipsoid 0.2,0.2 at 32x32", ellipsoid(0.2f, 0.2f, 32, 32), 2},
        {"superellipsoid 10,10", ellipsoid(10, 10, 16, 16), 2},
        {"superellipsoid 4,4 (star), odd counts", ellipsoid(4, 4, 9, 7), 2},
        {"supertoroid 1,1", toroid(1, 1, 8, 8), 0},
        {"supertoroid 0,0", toroid(0, 0, 8, 8), 0},
        {"supertoroid 0.2,0.2 at 32x32", toroid(0.2f, 0.2f, 32, 32), 0},
        {"supertoroid 10,10", toroid(10, 10, 16, 16), 0},
        {"supertoroid 1,1, u=3 v=3 (minimum)", toroid(1, 1, 3, 3), 0},
        {"sq-round-cube 32x32", [](MeshBuilder& b) { sqSolidRoundCube(b, 1.0f, 32, 32); }, 2},
        {"sq-cylinder", [](MeshBuilder& b) { sqSolidCylinder(b, 1.0f, 8, 8); }, 2},
        {"sq-pillow", [](MeshBuilder& b) { sqSolidPillow(b, 1.0f, 8, 8); }, 2},
        {"sq-star", [](MeshBuilder& b) { sqSolidStar(b, 1.0f, 8, 8); }, 2},
        {"sq-double-pyramid", [](MeshBuilder& b) { sqSolidDoublePyramid(b, 1.0f, 8, 8); }, 2},
        {"sq-square-torus 32x32", [](MeshBuilder& b) { sqSolidSquareTorus(b, 1.0f, 2.0f, 32, 32); }, 0},
        {"sq-pineapple-slice", [](MeshBuilder& b) { sqSolidPineappleSlice(b, 1.0f, 2.0f, 8, 8); }, 0},
        {"sq-pinched-torus", [](MeshBuilder& b) { sqSolidPinchedTorus(b, 1.0f, 2.0f, 8, 8); }, 0},
    };
}

// Points are compared by the bits of their floats, with no tolerance: 0.0 and -0.0 count as two
// points, and a coordinate changed in its last bit is a new point. The set keeps one entry for a
// point sent many times.
std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> pointBits(const Mesh& m)
{
    std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>> s;
    for (std::size_t v = 0; v < m.vertexCount(); v++) {
        std::uint32_t u[3];
        std::memcpy(u, &m.positions[3 * v], sizeof u);
        s.insert({u[0], u[1], u[2]});
    }
    return s;
}

// Positions of the solid that are not among the drawing's.
std::size_t foreignPositions(const Mesh& drawnMesh, const Mesh& solid)
{
    // The check runs one way. Points of the drawing that the solid dropped are not counted, so
    // welding two points onto one of them adds nothing here, while moving them to their midpoint
    // would add one.
    const auto sent = pointBits(drawnMesh);
    std::size_t foreign = 0;
    for (const auto& p : pointBits(solid))
        foreign += sent.count(p) == 0;
    return foreign;
}

// Each shape is drawn, made solid and judged by its report. The edge counts show that the surface
// is closed and consistently wound, the Euler characteristic that it kept its kind, and the sign
// of the volume that it faces outward.
TEST(SolidStage, ClosedShapesAreClosedOutwardManifolds)
{
    for (const ClosedCase& c : closedCases()) {
        SCOPED_TRACE(c.name);
        // Drawn separately because solidMesh consumes the mesh it is given, and the original
        // points are needed for the comparison below.
        const Mesh before = drawn(c.draw);
        SolidStats stats;
        const Mesh solid = solidMesh(drawn(c.draw), &stats);
        const MeshReport r = meshReport(solid);
        EXPECT_GT(r.triangles, 0u);
        EXPECT_TRUE(r.closed);
        EXPECT_EQ(r.boundaryEdges, 0u);
        EXPECT_EQ(r.nonManifoldEdges, 0u);
        EXPECT_EQ(r.misorientedEdges, 0u);
        EXPECT_EQ(r.euler, c.euler);
        EXPECT_GT(r.volume, 0.0);
        EXPECT_EQ(r.vertices, positionCount(solid));
        // A closed shape may gain points, but each one must be accounted for in newVertices. A
        // point that had merely been shifted would show up here as an unreported foreign one.
        EXPECT_EQ(foreignPositions(before, solid), stats.newVertices);
        // The report of a solid is that of its positions: the records only add normals.
        EXPECT_LE(r.vertices, r.records);
        // A position id is the index of a record, and that record must hold the same 12 bytes
        // (three floats) as the one referring to it. Otherwise faces that share an id would not
        // meet at one point.
        for (std::size_t v = 0; v < solid.positionIds.size(); v++)
            ASSERT_EQ(0, std::memcmp(&solid.positions[3 * v], &solid.positions[3 * solid.positionIds[v]], 12));
    }
}

TEST(SolidStage, OpenShapesStayOpenWeldedAndConsistentlyWound)
{
    struct OpenCase {
        const char* name;
        Draw draw;
        // Edges with a single face: the free sides times the steps along each. The patch has four
        // sides of 50, so 200. The lune's ends shrink to the poles, leaving two sides of 50, so
        // 100. The full-turn band keeps its two rims of 50, also 100.
        std::size_t boundary;
        // 1 for a sheet that is topologically a disk, 0 for one that runs round into a ring with
        // two rims.
        int euler;
    };
    const CVector3 top = {0.0f, 0.6f, 0.0f}, bottom = {0.0f, -0.6f, 0.0f};
    const std::vector<OpenCase> cases = {
        {"lune, pole to pole", [](MeshBuilder& b) { sphereWedge(b, origin, 1.0, 50, 0, 2.0, 4.0, -1.570796325, 1.570796325); }, 100, 1},
        {"patch", [](MeshBuilder& b) { sphereWedge(b, origin, 0.8, 50, 0, 0.0, 2.0, -0.7853981625, 0.7853981625); }, 200, 1},
        {"equatorial band, full turn", [](MeshBuilder& b) { sphereWedge(b, origin, 0.9, 50, 0, 0.0, twoPI, -0.1570796325, 0.1570796325); }, 100, 0},
        {"patch of triangles, reversed ranges", [](MeshBuilder& b) { sphereWedge(b, origin, 1.0, 10, 1, 2.0, 0.0, 0.5, -0.5); }, 40, 1},
        {"tube without caps", [=](MeshBuilder& b) { conic(b, top, bottom, 0.3, 0.3, 40, 0, 0); }, 80, 0},
        {"cone without its base", [=](MeshBuilder& b) { conic(b, top, bottom, 0.0, 0.2, 40, 1, 0); }, 40, 1},
        {"superellipsoid, half the longitudes", [](MeshBuilder& b) {
             SuperQuadric sq = superquadric(1, 1, 8, 8, false);
             // Longitude now runs from -pi to 0, so the end meridians lie half a turn apart and
             // must not be joined. Two meridians of 8 steps give the 16 boundary edges expected.
             sq.vFinal = 0.0f;
             sqSolidEllipsoid(b, sq, 1);
         }, 16, 1},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Mesh before = drawn(c.draw);
        const Mesh solid = solidMesh(drawn(c.draw));
        const MeshReport r = meshReport(solid);
        EXPECT_FALSE(r.closed);
        EXPECT_EQ(r.boundaryEdges, c.boundary);
        EXPECT_EQ(r.nonManifoldEdges, 0u);
        EXPECT_EQ(r.misorientedEdges, 0u);
        EXPECT_EQ(r.euler, c.euler);
        // Stricter than for closed shapes: welding an open one may merge points but may not make
        // any.
        EXPECT_EQ(foreignPositions(before, solid), 0u);
    }
}

// Sum over faces of the face normal against its corners' normals: positive when
// the winding agrees with the normals.
double agreement(const Mesh& m)
{
    // Each corner votes +1 or -1 whatever the size of its face, so a few large faces cannot
    // outweigh many small ones.
    double sum = 0.0;
    for (std::size_t f = 0; f < m.triangleCount(); f++) {
        const float* p[3];
        for (int k = 0; k < 3; k++)
            p[k] = &m.positions[3 * m.triangles[3 * f + k]];
        const double e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const double e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        // The cross product is left at its own length, because only the sign of its dot product
        // with the corner normal is used.
        const double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                             e1[0] * e2[1] - e1[1] * e2[0]};
        for (int k = 0; k < 3; k++) {
            const float* vn = &m.normals[3 * m.triangles[3 * f + k]];
            const double d = n[0] * vn[0] + n[1] * vn[1] + n[2] * vn[2];
            // A normal with a NaN or infinite component gives no usable sign, so that corner casts
            // no vote.
            if (std::isfinite(d))
                sum += d > 0 ? 1 : -1;
        }
    }
    return sum;
}

// A sum above 0 asks for a majority of corners, not for agreement at each one. This complements
// the volume check: it ties the winding to the normals the drawing sent rather than to the
// enclosed space.
TEST(SolidStage, WindingAgreesWithTheNormals)
{
    for (const ClosedCase& c : closedCases()) {
        const std::string name = c.name;
        if (name.find("spindle") != std::string::npos)
            continue;  // the part inside the axis winds against its normals in any orientation
        SCOPED_TRACE(c.name);
        EXPECT_GT(agreement(solidMesh(drawn(c.draw))), 0.0);
    }
}

TEST(SolidStage, DrawnShapesHaveTheFaultsTheStageMends)
{
    // As drawn: the sphere covers itself twice, the superquadric is inside out,
    // the torus's seam stays open.
    const MeshReport s = meshReport(drawn([](MeshBuilder& b) { sphere(b, origin, 1.0, 100); }));
    // Two layers over the same positions put more than two faces on an edge, which is what this
    // count records.
    EXPECT_GT(s.nonManifoldEdges, 0u);
    const MeshReport q = meshReport(drawn(ellipsoid(1, 1, 8, 8)));
    // The reported volume carries a sign: faces wound inward make it negative. That is why the
    // closed-shape test can use a volume above 0 as its proof of outward winding.
    EXPECT_LT(q.volume, 0.0);
    const MeshReport t = meshReport(drawn([](MeshBuilder& b) { torus(b, 50, 50, 0.1f, 1.8f); }));
    EXPECT_EQ(t.boundaryEdges, 102u);
}

// Each family is built at doubling counts. The error must shrink at each step, the volume must
// stay between the lower bound and the exact value, and the finest shape must end close to it.
TEST(SolidStage, VolumesConvergeToTheClosedForms)
{
    const double pi = 3.14159265358979323846;
    struct Family {
        const char* name;
        std::function<Draw(int)> at;  // the shape at count n
        // For the torus this is 2 pi^2 R r^2 with R = 1.5 and r = 0.5; for the cylinder pi r^2 h
        // with r = 0.5 and h = 2.
        double exact;
        // The polyhedral bound at count n: a lower fraction of the exact volume.
        std::function<double(int)> lower;
    };
    // Facets shrink a length by at most the cosine of one step, raised to the number of curved
    // dimensions. At n = 8 the step is 45 degrees, so the bound is 0.707 for the cylinder and
    // 0.354 for the sphere. The cylinder's octagon really fills 0.900 of the circle.
    const auto cosine = [](double step, int power) { return std::pow(std::cos(step), power); };
    const std::vector<Family> families = {
        {"sphere", [](int n) -> Draw { return [n](MeshBuilder& b) { sphere(b, origin, 1.0, n); }; }, 4.0 / 3.0 * pi,
         [&](int n) { return cosine(2 * pi / n, 3); }},
        {"superellipsoid 1,1", [](int n) { return ellipsoid(1, 1, n, n); }, 4.0 / 3.0 * pi,
         [&](int n) { return cosine(2 * pi / n, 3); }},
        {"torus", [](int n) -> Draw { return [n](MeshBuilder& b) { torus(b, n, n, 0.5f, 1.5f); }; },
         2 * pi * pi * 1.5 * 0.25, [&](int n) { return cosine(2 * pi / n, 3); }},
        {"cylinder", [](int n) -> Draw {
             return [n](MeshBuilder& b) { conic(b, {0, 1, 0}, {0, -1, 0}, 0.5, 0.5, n, 1, 1); };
         }, pi * 0.25 * 2, [&](int n) { return cosine(2 * pi / n, 1); }},
    };
    for (const Family& fam : families) {
        SCOPED_TRACE(fam.name);
        // Larger than any error met here, so the comparison at n = 8 passes and the later ones
        // carry the test.
        double previous = 1e300;
        for (int n : {8, 16, 32, 64, 128}) {
            const double v = meshReport(solidMesh(drawn(fam.at(n)))).volume;
            const double error = std::fabs(v - fam.exact);
            EXPECT_LT(error, previous) << "n=" << n;
            // The shapes are inscribed, so their volume should not exceed the exact one; the
            // factor leaves room for points rounded to floats.
            EXPECT_LE(v, fam.exact * (1 + 1e-6)) << "n=" << n;
            EXPECT_GE(v, fam.exact * fam.lower(n)) << "n=" << n;
            previous = error;
        }
        // After the loop, previous holds the error at n = 128. For the cylinder the polygon's
        // shortfall there is about 0.0004 of the volume, well inside the limit of 0.002.
        EXPECT_LT(previous / fam.exact, 2e-3);
    }
    // A frustum's polygonal volume is exact: m/(2 pi) sin(2 pi/m) of the round one.
    const int m = 12;
    // The round frustum is pi h / 3 (R^2 + R r + r^2) with h = 1, R = 0.3 and r = 0.1, about
    // 0.1361. Twelve sides fill 12 / (2 pi) sin(30 degrees) = 0.955 of it, so the expected volume
    // is 0.13.
    const double round = pi * 1.0 / 3.0 * (0.09 + 0.3 * 0.1 + 0.01);
    const double v = meshReport(solidMesh(drawn([](MeshBuilder& b) {
                         conic(b, {0, 0.5f, 0}, {0, -0.5f, 0}, 0.3, 0.1, m, 1, 1);
                     }))).volume;
    EXPECT_NEAR(v, round * m / (2 * pi) * std::sin(2 * pi / m), 1e-6);
}

TEST(SolidStage, ShapesWithoutFacesGiveEmptySolids)
{
    // The counts of 1 lie below the minimums listed in closedCases (3x3 for the torus, u=2 and v=3
    // for the superellipsoid). The other rows have a zero radius, a zero tube, or a cone whose two
    // ends are the same point.
    const std::vector<Draw> cases = {
        [](MeshBuilder& b) { sphere(b, origin, 0.0, 20); },
        [](MeshBuilder& b) { torus(b, 20, 20, 0.0f, 1.0f); },
        [](MeshBuilder& b) { torus(b, 1, 20, 0.2f, 1.0f); },
        ellipsoid(1, 1, 1, 8),
        ellipsoid(1, 1, 8, 1),
        [](MeshBuilder& b) { conic(b, {0, 1, 0}, {0, 1, 0}, 1.0, 1.0, 20, 1, 1); },
    };
    for (std::size_t k = 0; k < cases.size(); k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(solidMesh(drawn(cases[k])).triangleCount(), 0u);
    }
}

// A ring of no radius draws a closed surface with no inside: no solid, and it says why.
TEST(SolidStage, ARingOfNoRadiusIsNoSolid)
{
    const std::vector<std::pair<const char*, Draw>> cases = {
        {"torus", [](MeshBuilder& b) { torus(b, 20, 20, 0.3f, 0.0f); }},
        {"band", [](MeshBuilder& b) { mobius(b, 5, 20, 0.9f, 0.3f, 0.0f); }},
        {"sq-torus", [](MeshBuilder& b) { sqSolidTorus(b, 1.0f, 0.0f, 8, 8); }},
        {"sq-pineapple-slice", [](MeshBuilder& b) { sqSolidPineappleSlice(b, 1.0f, 0.0f, 8, 8); }},
    };
    for (const auto& [name, draw] : cases) {
        const Mesh m = solidMesh(drawn(draw));
        // Unlike the shapes without faces, these keep their triangles. A caller therefore cannot
        // tell from the triangle count that there is no solid and has to look at closed and
        // notSolid.
        EXPECT_GT(m.triangleCount(), 0u) << name;
        EXPECT_FALSE(m.closed) << name;
        EXPECT_EQ(m.notSolid, noRing) << name;
    }
}

TEST(SolidStage, CreasesAndTextureSeamsKeepRecordsOfTheirOwn)
{
    // The cylinder's rims: the side's radial normal and the cap's axial one.
    const Mesh c = solidMesh(drawn([](MeshBuilder& b) { conic(b, {0, 1, 0}, {0, -1, 0}, 0.5, 0.5, 16, 1, 1); }));
    // Two rims of 16 points and the two cap centres make 34 positions.
    EXPECT_EQ(positionCount(c), 34u);
    // Each of the 32 rim points needs a second record, because one record holds one normal and the
    // side and the cap disagree there. The centres need no second one.
    EXPECT_EQ(c.vertexCount(), 34u + 32u);
    // The superquadric's texture seam: t = 0 and t = 1 at one column.
    const Mesh q = solidMesh(drawn(ellipsoid(1, 1, 8, 8)));
    // The two poles are single points; between them lie 7 rows of 8 columns, since the column at
    // the end of the turn falls on the first.
    EXPECT_EQ(positionCount(q), 2u + 7u * 8u);
    EXPECT_GT(q.vertexCount(), positionCount(q));
    // Two texture coordinates per record: records added or merged must take their coordinates with
    // them, or the arrays fall out of step.
    EXPECT_EQ(q.texCoords.size(), 2 * q.vertexCount());
}

TEST(SolidStage, AnApexOfManyColumnsIsOnePositionWithARecordForEach)
{
    // Thousands of faces and normals meet at the apex: its edges and its
    // records are looked up among many.
    const int columns = 3000;
    const Mesh c = solidMesh(drawn([](MeshBuilder& b) { conic(b, {0, 1, 0}, {0, -1, 0}, 0.0, 0.5, columns, 1, 1); }));
    const MeshReport r = meshReport(c);
    EXPECT_TRUE(r.closed);
    EXPECT_EQ(r.euler, 2);
    std::vector<std::uint32_t> apex;
    // The apex is found by exact float comparison, which works because the stage keeps the
    // coordinates the drawing sent.
    for (std::uint32_t v = 0; v < c.vertexCount(); v++)
        if (c.positions[3 * v] == 0.0f && c.positions[3 * v + 1] == 1.0f && c.positions[3 * v + 2] == 0.0f)
            apex.push_back(v);
    // The next loop reads apex[0], so an empty list has to end the test here.
    ASSERT_FALSE(apex.empty());
    for (std::uint32_t v : apex)
        EXPECT_EQ(c.positionIds[v], c.positionIds[apex[0]]);
    EXPECT_EQ(apex.size(), std::size_t(columns));
    // No two of them could have been one record: normals more than 1e-6 apart.
    std::size_t alike = 0;
    // Each pair is compared once, about 4.5 million in all. A full turn over 3000 columns is about
    // 0.0021 radian a step, far above the tolerance, so neighbouring normals stay distinct.
    for (std::size_t i = 0; i < apex.size(); i++)
        for (std::size_t j = 0; j < i; j++) {
            double d = 0.0;
            // The distance is the largest difference in a single component, so two normals are
            // alike when all three components lie within 1e-6.
            for (int k = 0; k < 3; k++)
                d = std::max(d, std::fabs(double(c.normals[3 * apex[i] + k]) - c.normals[3 * apex[j] + k]));
            alike += d <= 1e-6;
        }
    EXPECT_EQ(alike, 0u);
}

TEST(SolidStage, GridsAreAnnouncedToTheMeshBuilderOnly)
{
    MeshBuilder b;
    torus(b, 5, 7, 0.2f, 1.0f);
    sphere(b, origin, 1.0, 8);
    const Mesh m = buildMesh(std::move(b));
    ASSERT_EQ(m.grids.size(), 2u);
    EXPECT_EQ(m.grids[0].first, 0u);
    // The torus is one strip of two vertices per step plus a closing pair: 2 * 5 * 7 + 2 = 72.
    EXPECT_EQ(m.grids[0].count, 2u * 5 * 7 + 2);
    EXPECT_EQ(m.grids[0].topology.layout, GridLayout::WrapStrip);
    // The grids follow the order of drawing without a gap, so the sphere's begins at 72.
    EXPECT_EQ(m.grids[1].first, m.grids[0].count);
    // The sphere passes over its surface twice, the doubling that
    // DrawnShapesHaveTheFaultsTheStageMends sees as non-manifold edges.
    EXPECT_EQ(m.grids[1].topology.covers, 2);
    EXPECT_EQ(m.grids[1].topology.firstRow, 2);
    // A batch left out takes its grid with it; the point sphere has none.
    MeshBuilder p;
    sphere(p, origin, 1.0, 2);
    EXPECT_TRUE(buildMesh(std::move(p)).grids.empty());
}

TEST(SolidStage, MeshesWithoutOneGridAreWeldedAndWoundEdgeByEdge)
{
    // Two grids in one mesh: each piece closed and turned outward on its own.
    const Draw both = [](MeshBuilder& b) {
        torus(b, 30, 20, 0.2f, 1.0f);
        sqSolidEllipsoid(b, superquadric(1, 1, 12, 12, false), 1);
    };
    // The expected total comes from the two shapes made solid separately. The bodies overlap, with
    // the tube crossing the unit sphere, yet their volumes still add because the report sums
    // signed parts over the faces. A piece left facing inward would subtract instead.
    const double apart = meshReport(solidMesh(drawn([](MeshBuilder& b) { torus(b, 30, 20, 0.2f, 1.0f); }))).volume +
                         meshReport(solidMesh(drawn(ellipsoid(1, 1, 12, 12)))).volume;
    const MeshReport r = meshReport(solidMesh(drawn(both)));
    EXPECT_TRUE(r.closed);
    // Euler characteristics add over separate pieces: 0 for the torus and 2 for the ellipsoid.
    EXPECT_EQ(r.euler, 2);
    EXPECT_NEAR(r.volume, apart, 1e-9);
    // No grid at all: the superellipsoid's seam and poles, a float's breadth
    // apart at exponents 1, are welded by distance on the free edges alone.
    Mesh bare = drawn(ellipsoid(1, 1, 12, 12));
    // Clearing the grids after building keeps the points and faces but takes away the knowledge of
    // which rows and columns meet.
    bare.grids.clear();
    SolidStats stats;
    const MeshReport g = meshReport(solidMesh(std::move(bare), &stats));
    // Shows that the welding by distance really ran; without this the closed result below could
    // have come about another way.
    EXPECT_GT(stats.weldedByTolerance, 0u);
    EXPECT_TRUE(g.closed);
    EXPECT_EQ(g.euler, 2);
    EXPECT_GT(g.volume, 0.0);
}

TEST(SolidStage, ALargeMeshGivesTheSameSolidOnOneThread)
{
    // The comparison needs two different thread counts, and with one processor both runs would be
    // the same.
    if (solidThreads() < 2)
        GTEST_SKIP() << "this thread may run on one processor only: no second thread count to compare";
    // Each several blocks of every step: made from the grid alone, with equal
    // points of other nodes (the ring's axis), with poles and another cover,
    // and with records of creases and texture seams.
    const std::vector<Draw> cases = {
        [](MeshBuilder& b) { torus(b, 1500, 800, 0.2f, 1.0f); },
        [](MeshBuilder& b) { torus(b, 700, 400, 0.5f, 0.0f); },
        [](MeshBuilder& b) { sphere(b, origin, 1.0, 800); },
        ellipsoid(0.3f, 0.3f, 1100, 1000),
    };
    for (std::size_t k = 0; k < cases.size(); k++) {
        SCOPED_TRACE(k);
        SolidStats manyStats, singleStats;
        const Mesh many = solidMesh(drawn(cases[k]), &manyStats);
        Mesh single;
        ASSERT_TRUE(tests::onOneProcessor([&] {
            // Confirms that the thread count follows the processors this thread may use. Otherwise
            // both runs could use many threads and the comparison would prove nothing.
            EXPECT_EQ(solidThreads(), 1u);
            single = solidMesh(drawn(cases[k]), &singleStats);
        }));
        // Guards the size of the cases: a mesh below 262,144 positions might not be split up
        // enough to exercise the threads. The ellipsoid, for example, has 2 + 1099 * 1000 =
        // 1,099,002.
        ASSERT_GT(positionCount(many), std::size_t(1) << 18);
        tests::expectSameSolid(many, manyStats, single, singleStats);
    }
}

TEST(SolidStage, ScenesLeaveOutObjectsWithoutFaces)
{
    SceneBuilder s("test");
    s.push();
    sphereWedge(s.sink(), origin, 1.0, 10, 0, 0.0, 1.0, -0.5, 0.5);
    s.pop();
    s.push();
    s.translate(1.0f, 1.0f, 1.0f);
    // The radius is about a tenth of the spacing of floats just below 1 (5.96e-8). Once moved to
    // (1, 1, 1) the points round to a single one, so the band has no face left although its own
    // radius is not zero.
    sphereWedge(s.sink(), origin, 5.96e-9, 10, 0, 0.0, twoPI, -0.1570796325, 0.1570796325);
    s.pop();
    const Scene solid = solidScene(s.finish());
    // Stops the test before objects[0] is read if the list is empty.
    ASSERT_EQ(solid.objects.size(), 1u);
    EXPECT_EQ(solid.objects[0].name, "test_1");
    // The object left out is still reported by name, and the names follow the order of drawing, so
    // the one that remains keeps its number.
    EXPECT_EQ(solid.emptyObjects, std::vector<std::string>{"test_2"});
}

} // namespace
