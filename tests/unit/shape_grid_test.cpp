// Each shape's grid is the one statement of its surface: over the whole catalog
// (defaults, each field at its least and greatest value, seeded random values)
// its facts are what the tessellator sends and what the solid made from the
// grid is; and the solid's faces are the grid's cells, wound outward.
#include "grid_solid.h"
#include "mesh_report.h"
#include "field_text.h"
#include "shape_catalog.h"
#include "shape_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace prim;

namespace {

// Counts what a tessellator sends.
struct CountingSink {
    std::uint64_t vertices = 0;
    void begin(GLenum) {}
    void normal(float, float, float) {}
    void texCoord(float, float) {}
    void vertex(float, float, float) { vertices++; }
    void end() {}
};

std::uint64_t sentVertices(const ShapeValues& v)
{
    CountingSink sink;
    std::visit([&](const auto& record) { draw(sink, record); }, v.record);
    return sink.vertices;
}

std::string describe(const ShapeInfo& shape, const ShapeValues& v)
{
    std::string s = shape.name;
    for (std::size_t f = 0; f < shape.fields.size(); f++)
        s += " --" + std::string(shape.fields[f].name) + " '" + valueText(shape, v, f) + "'";
    return s;
}

// The vertex budget of one case: counts at their greatest are lowered to it.
constexpr std::uint64_t budget = 400000;

// The largest value of count field f that keeps the shape within the budget.
void fitCount(const ShapeInfo& shape, ShapeValues& v, std::size_t f)
{
    double lo = shape.fields[f].min, hi = fieldValue(shape, v, f, 0);
    while (shapeFacts(v).vertices > budget && hi > lo) {
        hi = std::floor((lo + hi) / 2);
        setFieldValue(shape, v, f, 0, hi);
    }
}

// Every case of the catalog the test walks, with a name.
std::vector<std::pair<std::string, ShapeValues>> catalogCases()
{
    std::vector<std::pair<std::string, ShapeValues>> cases;
    std::mt19937 random(20270102);
    for (const ShapeInfo& shape : shapeCatalog()) {
        const auto add = [&](ShapeValues v) {
            if (!sizeProblem(shape, v, [](const char* f) { return std::string(f); }).empty())
                return;  // refused by every front end (a toroid's tube wider than its outer radius)
            for (std::size_t f = 0; f < shape.fields.size(); f++)
                if (shape.fields[f].kind == FieldKind::Count)
                    fitCount(shape, v, f);
            cases.push_back({describe(shape, v), v});
        };
        add(shape.defaults);
        for (std::size_t f = 0; f < shape.fields.size(); f++) {
            const Field& field = shape.fields[f];
            if (field.placement)
                continue;
            for (double end : {field.min, field.max}) {
                ShapeValues v = shape.defaults;
                for (int c = 0; c < field.components; c++)
                    setFieldValue(shape, v, f, c, end);
                add(v);
            }
        }
        for (int k = 0; k < 12; k++) {
            ShapeValues v = shape.defaults;
            for (std::size_t f = 0; f < shape.fields.size(); f++) {
                const Field& field = shape.fields[f];
                const double hi = field.kind == FieldKind::Count ? std::min(field.max, field.min + 40) : field.max;
                for (int c = 0; c < field.components; c++) {
                    const double x = std::uniform_real_distribution<double>(field.min, hi)(random);
                    setFieldValue(shape, v, f, c, field.kind == FieldKind::Real ? x : std::round(x));
                }
            }
            add(v);
        }
    }
    return cases;
}

} // namespace

TEST(ShapeGrid, FactsAreWhatIsSentAndWhatTheSolidIs)
{
    for (const auto& [what, v] : catalogCases()) {
        const ShapeFacts facts = shapeFacts(v);
        EXPECT_EQ(facts.vertices, sentVertices(v)) << what;
        SolidStats stats;
        const Mesh solid = shapeSolid(v, &stats);
        EXPECT_EQ(stats.unusedGrids, 0u) << what;
        const MeshReport r = meshReport(solid);
        // The solid is closed where the facts say, unless its mesh is not a
        // solid once equal floats are one point (a tube of 12,208 steps whose
        // neighbours round together): then it says why.
        if (solid.closed) {
            EXPECT_TRUE(facts.closed) << what;
        } else if (facts.closed) {
            EXPECT_NE(solid.notSolid, nullptr) << what;
        }
        // A solid is closed edge by edge; a surface with no inside (a ring of
        // no radius) may be too, and is still no solid.
        if (solid.closed) {
            EXPECT_TRUE(r.closed) << what << ": " << r.boundaryEdges << " boundary, " << r.nonManifoldEdges
                                  << " non-manifold, " << r.misorientedEdges << " misoriented edges";
        } else if (r.closed) {
            EXPECT_NE(solid.notSolid, nullptr) << what;
        }
        if (!solid.closed)
            continue;
        EXPECT_GT(r.volume, 0.0) << what;
        const bool toroidal = std::visit([](const auto& s) {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, ParametricShape>)
                return s.uJoin != EdgeJoin::None && s.poles == PoleEnds::None;  // a torus, or a sphere by poles
            else
                return std::is_same_v<S, TorusShape> || std::is_same_v<S, BandShape> ||
                       std::is_same_v<S, SupertoroidShape> || std::is_same_v<S, NamedToroidShape> ||
                       std::is_same_v<S, TorusKnotShape>;
        }, v.record);
        EXPECT_EQ(r.euler, toroidal ? 0 : 2) << what;
    }
}

namespace {

using tests::valuesOf;

} // namespace

// A range that covers the surface more than once gives the one cover's solid
// where the repeat is whole cells, and no solid otherwise, with the reason.
TEST(ShapeGrid, RangesOverATurnGiveOneCoverOrNoSolid)
{
    struct Case {
        const char* shape;
        std::vector<std::pair<const char*, const char*>> options;
        bool closed;
        // Closed: the same surface over one cover, whose volume it has. Open:
        // empty where the range goes past a whole turn and the solid says why
        // (one past the poles is a plain open surface, {{}}).
        std::vector<std::pair<const char*, const char*>> oneCover;
    };
    const std::vector<std::pair<const char*, const char*>> plainOpen = {{"", ""}};
    const std::vector<Case> cases = {
        {"superellipsoid", {{"v-range", "-6.2831855,6.2831855"}, {"v-segments", "8"}}, true, {{"v-segments", "4"}}},
        {"superellipsoid", {{"v-range", "-6.2831855,6.2831855"}, {"v-segments", "7"}}, false, {}},
        {"superellipsoid", {{"v-range", "-3.2,3.2"}}, false, {}},
        {"superellipsoid", {{"u-range", "-1.6,1.6"}}, false, plainOpen},
        {"superellipsoid",
         {{"u-range", "-1.5707964,4.712389"}, {"u-segments", "16"}},
         true,
         {{"u-segments", "8"}}},
        {"supertoroid", {{"u-range", "-6.2831855,6.2831855"}, {"u-segments", "16"}}, true, {{"u-segments", "8"}}},
        {"supertoroid", {{"v-range", "-6.2831855,6.2831855"}, {"v-segments", "9"}}, false, {}},
        {"wedge", {{"theta", "0,9"}}, false, {}},
        {"wedge", {{"theta", "0,6.28318"}}, true, {}},
        {"wedge", {{"theta", "0,12.5663706"}, {"density", "40"}}, true, {}},
        {"wedge", {{"theta", "0,6.2831853"}, {"phi", "-3,3"}}, false, plainOpen},
    };
    for (const Case& c : cases) {
        std::string what = c.shape;
        for (const auto& [o, v] : c.options)
            what += std::string(" --") + o + " " + v;
        const ShapeValues v = valuesOf(c.shape, c.options);
        const Mesh solid = shapeSolid(v);
        const MeshReport r = meshReport(solid);
        EXPECT_EQ(shapeFacts(v).closed, c.closed) << what;
        EXPECT_EQ(solid.closed, c.closed) << what;
        EXPECT_EQ(r.closed, c.closed) << what;
        if (!c.closed) {
            EXPECT_EQ(solid.notSolid != nullptr, c.oneCover.empty()) << what;
            continue;
        }
        EXPECT_GT(r.volume, 0.0) << what;
        if (!c.oneCover.empty()) {
            std::vector<std::pair<const char*, const char*>> once = c.options;
            once.insert(once.end(), c.oneCover.begin(), c.oneCover.end());
            once.erase(once.begin());  // the range of one cover: the default
            const double v1 = meshReport(shapeSolid(valuesOf(c.shape, once))).volume;
            EXPECT_NEAR(r.volume, v1, 1e-5 * v1) << what;
        }
    }
}

// The torus's cells are those of its grid: no face spans more than one step
// round the ring (the strip as drawn joins its seam across two), so its area
// lies below the closed form's as a grid inscribed in it does, and a coarse
// torus faces outward.
TEST(ShapeGrid, TorusCellsAreTheGridsAndFaceOutward)
{
    const auto ringAngle = [](const float* p) { return std::atan2(double(p[0]), double(p[2])); };
    for (int wraps : {4, 5, 8, 50}) {
        const TorusShape t{wraps, wraps == 5 ? 112 : wraps, 0.02f * float(wraps == 5) + 0.3f * float(wraps != 5),
                           0.6f};
        const ShapeValues v{t, {}};
        const Mesh m = shapeSolid(v);
        const double step = 2 * M_PI / wraps;
        for (std::size_t k = 0; k < m.triangles.size(); k += 3) {
            const float* p[3];
            for (int c = 0; c < 3; c++)
                p[c] = &m.positions[3 * std::size_t(m.triangles[k + c])];
            for (int c = 0; c < 3; c++) {
                double d = std::fabs(ringAngle(p[c]) - ringAngle(p[(c + 1) % 3]));
                d = std::min(d, 2 * M_PI - d);
                ASSERT_LE(d, step * 1.0001) << wraps << " wraps, face " << k / 3;
            }
            // The face's own normal agrees with its corners' normals.
            double e1[3], e2[3], n[3], agree = 0;
            for (int c = 0; c < 3; c++)
                e1[c] = p[1][c] - p[0][c], e2[c] = p[2][c] - p[0][c];
            n[0] = e1[1] * e2[2] - e1[2] * e2[1];
            n[1] = e1[2] * e2[0] - e1[0] * e2[2];
            n[2] = e1[0] * e2[1] - e1[1] * e2[0];
            for (int c = 0; c < 3; c++)
                for (int a = 0; a < 3; a++)
                    agree += n[a] * m.normals[3 * std::size_t(m.triangles[k + c]) + a];
            ASSERT_GT(agree, 0.0) << wraps << " wraps, face " << k / 3;
        }
        const MeshReport r = meshReport(m);
        EXPECT_GT(r.volume, 0.0) << wraps;
        const double area = 4 * M_PI * M_PI * double(t.minorRadius) * double(t.majorRadius);
        EXPECT_LT(r.area, area) << wraps;
    }
}
