// The solid stage's last step (solid_check.h): a solid is a solid by its mesh,
// as placed; its normals agree with its faces.
#include "field_text.h"
#include "mesh_report.h"
#include "scene_catalog.h"
#include "shape_catalog.h"
#include "shape_values.h"
#include "solid.h"
#include "solid_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace prim {
namespace {

using tests::valuesOf;

// Whether two positions of the solid are one float.
bool equalPositions(const Mesh& m)
{
    const std::size_t p = positionCount(m);
    for (std::size_t a = 0; a < p; a++)
        for (std::size_t b = a + 1; b < p; b++)
            if (std::memcmp(&m.positions[3 * a], &m.positions[3 * b], 12) == 0)
                return true;
    return false;
}

// The area vector (times 2) of the face whose corners start at triangles[f],
// exact in double for float corners.
std::array<double, 3> areaVector(const Mesh& m, std::size_t f)
{
    const float* a = &m.positions[3 * m.triangles[f]];
    const float* b = &m.positions[3 * m.triangles[f + 1]];
    const float* c = &m.positions[3 * m.triangles[f + 2]];
    const double u[3] = {double(b[0]) - a[0], double(b[1]) - a[1], double(b[2]) - a[2]};
    const double w[3] = {double(c[0]) - a[0], double(c[1]) - a[1], double(c[2]) - a[2]};
    return {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
}

// Faces whose corners lie on one line.
std::size_t flatFaces(const Mesh& m)
{
    std::size_t flat = 0;
    for (std::size_t f = 0; f + 2 < m.triangles.size(); f += 3) {
        const std::array<double, 3> n = areaVector(m, f);
        flat += n[0] == 0 && n[1] == 0 && n[2] == 0;
    }
    return flat;
}

struct Case {
    const char* shape;
    std::vector<std::pair<const char*, const char*>> options;
    const char* notSolid;  // the reason info gives, or null for a solid
    bool selfIntersecting;
};

// A star placed where points of it round together (of the strict judges'
// random table).
const std::vector<std::pair<const char*, const char*>> starPlaced = {
    {"width", "0.088667"}, {"u-segments", "13"}, {"v-segments", "6"}, {"translate", "-19.9733,23.2885,-4.2888"},
    {"scale", "0.0471591,0.268794,0.23973"}};

// Shapes whose grids say closed while their meshes are not solids, placements
// that round points together, and shapes that pass through themselves.
TEST(SolidCheck, ASolidIsOneByItsMesh)
{
    const char* fewSteps = fewTurnSteps(2);
    const std::vector<Case> cases = {
        {"sq-cylinder", {{"v-segments", "2"}}, fewSteps, false},
        {"superellipsoid", {{"v-segments", "2"}}, fewSteps, false},
        {"supertoroid", {{"u-segments", "2"}, {"v-segments", "8"}}, fewSteps, false},
        // Horn tori: the two sheets that meet at the centre split there (below).
        {"torus", {{"minor-radius", "1"}, {"major-radius", "1"}}, nullptr, false},
        {"supertoroid", {{"outer-radius", "1"}, {"tube-radius", "0.5"}}, nullptr, false},
        {"torus", {{"major-radius", "0"}}, noRing, false},
        {"torus", {{"minor-radius", "0.9"}, {"major-radius", "0.5"}}, nullptr, true},
        {"supertoroid", {{"outer-radius", "1"}, {"tube-radius", "0.6666667"}}, nullptr, true},
        {"sq-torus", {{"outer-radius", "1"}, {"tube-radius", "0.6666667"}}, nullptr, true},
        // A ring of exponent 0 in three steps: two of its points across the
        // square it lies on, the tube between them through the axis.
        {"sq-pineapple-slice", {{"v-segments", "3"}}, nullptr, true},
        {"sq-pineapple-slice", {{"v-segments", "4"}}, nullptr, false},
        {"torus", {}, nullptr, false},
        // Bands of few steps round the ring and a twist: the cells, each across
        // a part of the ring and shifted round it step by step, cut through
        // the tube's other side where the twist has turned it half a step
        // (bandview's second and third); its first does not, nor a torus of
        // three steps.
        {"band", {{"wraps", "4"}, {"twist", "1"}, {"major-radius", "1.5"}}, nullptr, true},
        {"band", {{"wraps", "3"}, {"twist", "0.8"}}, nullptr, true},
        {"band", {}, nullptr, false},
        {"band", {{"wraps", "3"}, {"twist", "0"}}, nullptr, false},
        // A ring of exponent 8: by its cusps, at 64 steps round the tube, rows
        // that lie closer together than the floats hold apart, whose faces
        // cross; at 32, none.
        {"supertoroid", {{"ns-exponent", "1"}, {"ew-exponent", "8"}, {"u-segments", "64"}, {"v-segments", "32"}},
         crossingFaces, false},
        {"supertoroid", {{"ns-exponent", "1"}, {"ew-exponent", "8"}, {"u-segments", "32"}, {"v-segments", "32"}},
         nullptr, false},
        // Small and far: three points of a face round onto one line (that face
        // split), and faces round the pole are thinner than the floats' step
        // there.
        {"sphere", {{"radius", "0.001"}, {"center", "100,100,100"}, {"density", "200"}}, thinFaces, false},
        {"sq-star", {{"width", "0.0028"}, {"u-segments", "9"}, {"v-segments", "37"}}, nullptr, false},
        // Far from the origin the star's tips are finer than the floats there
        // hold: no solid, and says why (the placement that showed it, turned
        // as the star now stands on y). So is a sharp superellipsoid's whose
        // close points round together there, once joined.
        {"sq-star",
         {{"width", "0.0028"}, {"u-segments", "9"}, {"v-segments", "37"}, {"translate", "-14.38847,-0.02893,-12.62156"}},
         thinFaces, false},
        {"superellipsoid",
         {{"radius", "4.3878,3.823,11.3017"}, {"ns-exponent", "9.727"}, {"ew-exponent", "8"},
          {"v-range", "-4.07209,2.2110953"}, {"u-segments", "20"}, {"v-segments", "5"},
          {"translate", "88.45735,-72.41463,13.58411"}},
         thinFaces, false},
        // Close points of a placed shape that round together are joined by
        // collapsing the edges between them: still a solid (below).
        {"sq-star", starPlaced, nullptr, false},
    };
    for (const Case& c : cases) {
        const ShapeValues v = valuesOf(c.shape, c.options);
        const std::string what = std::string(c.shape) + " " + std::to_string(c.options.size());
        const Mesh solid = shapeSolid(v);
        const MeshReport r = meshReport(solid);
        EXPECT_FALSE(equalPositions(solid)) << what;
        EXPECT_EQ(flatFaces(solid), 0u) << what;
        EXPECT_EQ(solid.selfIntersecting, c.selfIntersecting) << what;
        if (c.notSolid) {
            EXPECT_FALSE(solid.closed) << what;
            EXPECT_STREQ(solid.notSolid, c.notSolid) << what;
        } else {
            EXPECT_TRUE(solid.closed) << what;
            EXPECT_EQ(solid.notSolid, nullptr) << what;
            EXPECT_TRUE(r.closed) << what;
            EXPECT_GT(r.volume, 0.0) << what;
        }
    }
}

// A horn torus's sheets meet at its centre: the point is split into one a
// sheet, a millionth of its size apart, so the surface is a sphere's (Euler
// characteristic 2) with every vertex's faces one fan, in any reader that
// joins equal points.
TEST(SolidCheck, TwoSheetsMeetingAtAPointAreSplitThereOneAPointASheet)
{
    const std::vector<std::pair<const char*, std::vector<std::pair<const char*, const char*>>>> horns = {
        {"torus", {{"minor-radius", "1"}, {"major-radius", "1"}}},
        {"sq-pinched-torus", {{"outer-radius", "1"}, {"tube-radius", "0.5"}}}};
    for (const auto& [shape, options] : horns) {
        const Mesh solid = shapeSolid(valuesOf(shape, options));
        const MeshReport r = meshReport(solid);
        EXPECT_TRUE(r.closed) << shape;
        EXPECT_EQ(r.euler, 2) << shape;
        std::vector<const float*> centre;
        for (std::size_t p = 0; p < positionCount(solid); p++)
            if (std::hypot(solid.positions[3 * p], solid.positions[3 * p + 2]) < 1e-6f)
                centre.push_back(&solid.positions[3 * p]);
        ASSERT_EQ(centre.size(), 2u) << shape;
        // A millionth of the shape's size apart (2^-20 of its largest extent).
        const double apart = std::hypot(centre[1][0] - centre[0][0], centre[1][1] - centre[0][1],
                                        centre[1][2] - centre[0][2]);
        const double extent = std::max({double(r.max[0]) - r.min[0], double(r.max[1]) - r.min[1], double(r.max[2]) - r.min[2]});
        EXPECT_NEAR(apart, std::ldexp(extent, -20), 1e-3 * std::ldexp(extent, -20)) << shape;
    }
}

// The placed star's points that round together are joined by collapsing the
// edges between them, the two faces on each dropped: fewer positions and
// faces than where it is made, the rest as they were, and every edge on two
// faces that run it opposite ways.
TEST(SolidCheck, PointsAPlacementRoundsTogetherAreJoinedByCollapsingTheirEdges)
{
    std::vector<std::pair<const char*, const char*>> made(starPlaced.begin(), starPlaced.end() - 2);
    made.push_back(starPlaced.back());
    const Mesh there = shapeSolid(valuesOf("sq-star", made));
    const Mesh placed = shapeSolid(valuesOf("sq-star", starPlaced));
    const MeshReport r = meshReport(placed);
    EXPECT_LT(positionCount(placed), positionCount(there));
    EXPECT_EQ(there.triangleCount() - placed.triangleCount(), 2 * (positionCount(there) - positionCount(placed)));
    EXPECT_EQ(r.boundaryEdges + r.nonManifoldEdges + r.misorientedEdges, 0u);
    EXPECT_TRUE(placed.closed);
}

// A superquadric's pole at exponent 0 is a ring as wide as the shape: the pole
// is placed at the ring's centre, so the cap's fan does not fold over itself.
TEST(SolidCheck, AWidePoleIsPlacedAtItsRingsMean)
{
    const Mesh solid = shapeSolid(valuesOf("sq-cylinder", {}));
    bool top = false, bottom = false;
    for (std::size_t p = 0; p < positionCount(solid); p++) {
        const float* x = &solid.positions[3 * p];
        // The catalog's superquadrics stand on y, as the other shapes do.
        if (std::fabs(x[0]) < 1e-6f && std::fabs(x[2]) < 1e-6f)
            (x[1] > 0 ? top : bottom) = true;
    }
    EXPECT_TRUE(top);
    EXPECT_TRUE(bottom);
    EXPECT_TRUE(solid.closed);
}

// Every record's normal points the way of the faces at it: the sum of their
// area vectors has a positive dot product with it.
void expectNormalsWithFaces(const Mesh& m, const std::string& what)
{
    std::vector<double> sums(m.normals.size(), 0.0);
    for (std::size_t f = 0; f + 2 < m.triangles.size(); f += 3) {
        const std::array<double, 3> n = areaVector(m, f);
        for (int k = 0; k < 3; k++)
            for (int d = 0; d < 3; d++)
                sums[3 * m.triangles[f + std::size_t(k)] + std::size_t(d)] += n[std::size_t(d)];
    }
    std::size_t against = 0;
    for (std::size_t v = 0; v < m.vertexCount(); v++) {
        const double dot = sums[3 * v] * m.normals[3 * v] + sums[3 * v + 1] * m.normals[3 * v + 1] +
                           sums[3 * v + 2] * m.normals[3 * v + 2];
        against += dot < 0;
    }
    EXPECT_EQ(against, 0u) << what;
}

TEST(SolidCheck, NormalsAgreeWithTheFaces)
{
    for (const char* viewer : {"ringview", "bandview"})
        for (const SceneObject& o : solidScene(findScene(viewer)->build()).objects)
            expectNormalsWithFaces(o.mesh, o.name);
    expectNormalsWithFaces(shapeSolid(valuesOf("wedge", {{"theta", "4,2"}})), "wedge --theta 4,2");
    expectNormalsWithFaces(shapeSolid(valuesOf("sq-star", {})), "sq-star");
}

} // namespace
} // namespace prim
