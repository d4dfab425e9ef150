// sphere and sphereWedge against the recorder: point cases, counts, ring and
// longitude placement, normals, winding, and a bit-exact check of single vertices.
#include "primitives.h"

#include "glrecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace prim;

using glrec::Batch;
using glrec::C;
using glrec::Call;
using glrec::F;
using glrec::I;

namespace {

// The full turn the sphere works with, written out here rather than taken from turns.h.
const double fullTurn = 6.2831853;
// A quarter of fullTurn to the last digit (6.2831853 / 4), so latitudes from -quarter to quarter
// run from pole to pole in the same rounded units.
const double quarter = 1.570796325;

// The recorder is shared state: it is reset before drawing, so the result holds only the calls of
// this one draw. The list is returned by value, so an earlier recording stays usable for
// comparison after the next reset.
std::vector<Call> record(const std::function<void()>& draw)
{
    glrec::reset();
    draw();
    return glrec::calls();
}

// Works in double, so subtracting two float positions adds no float rounding of its own to the
// differences held against the tolerances.
struct V3 {
    double x, y, z;
};

V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double length(V3 a) { return std::sqrt(dot(a, a)); }
V3 pos(const glrec::Vertex& v) { return {v.pos[0], v.pos[1], v.pos[2]}; }
V3 normal(const glrec::Vertex& v) { return {v.normal[0], v.normal[1], v.normal[2]}; }
V3 v3(CVector3 c) { return {c.x, c.y, c.z}; }

// What one vertex must be, worked out from the formulas on their own: direction
// components in double rounded to float, position c + r e in double rounded to
// float, normal e over its length (squares summed in double, rounded, sqrtf).
struct Expected {
    float normal[3];
    float pos[3];
};

// For latitude 0 and longitude 0 the direction is (1, 0, 0), so the vertex lies at c.x + r with
// the height and depth of c. The order of operations and the places where values are rounded are
// part of the expectation, since expectVertex compares the result bit for bit.
Expected expectedVertex(CVector3 c, double r, double latitude, double longitude)
{
    // Rounded to float here, before scaling and normalising; carrying the double further could
    // change the last bit of both position and normal.
    const float ex = static_cast<float>(std::cos(latitude) * std::cos(longitude));
    const float ey = static_cast<float>(std::sin(latitude));
    const float ez = static_cast<float>(std::cos(latitude) * std::sin(longitude));
    // The brackets fix the order of the sum, x and y first and z last; another order may round
    // differently.
    const double squares = (double(ex) * double(ex) + double(ey) * double(ey)) + double(ez) * double(ez);
    const float len = sqrtf(static_cast<float>(squares));
    Expected v;
    v.normal[0] = ex / len;
    v.normal[1] = ey / len;
    v.normal[2] = ez / len;
    // Product and sum are both taken in double, so the only rounding to float is the cast at the
    // end.
    v.pos[0] = static_cast<float>(double(ex) * r + double(c.x));
    v.pos[1] = static_cast<float>(double(ey) * r + double(c.y));
    v.pos[2] = static_cast<float>(double(ez) * r + double(c.z));
    return v;
}

// Exact comparison, for vertices whose angles the caller computes with the same arithmetic as the
// drawing code; where angles may differ by rounding, the tests use a distance instead.
void expectVertex(const glrec::Vertex& got, const Expected& want)
{
    // A failed ASSERT leaves only this function, not the calling test, so the caller goes on to
    // its next vertex.
    ASSERT_TRUE(got.hasNormal);
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(glrec::bits(got.normal[k]), glrec::bits(want.normal[k])) << "normal " << k;
        EXPECT_EQ(glrec::bits(got.pos[k]), glrec::bits(want.pos[k])) << "position " << k;
    }
}

// The faces of a strip in the vertex order GL treats as their winding.
std::vector<std::vector<V3>> faces(const Batch& b)
{
    std::vector<std::vector<V3>> out;
    const auto& v = b.vertices;
    if (b.mode == GL_QUAD_STRIP) {
        // Each step of two shares an edge with the quad before: 10 vertices give k = 0, 2, 4, 6,
        // so four quads. The last two corners are swapped because the strip stores them crosswise.
        // Writing k + 3 < size, not k < size - 3, keeps short lists from wrapping the unsigned
        // size.
        for (size_t k = 0; k + 3 < v.size(); k += 2)
            out.push_back({pos(v[k]), pos(v[k + 1]), pos(v[k + 3]), pos(v[k + 2])});
    } else if (b.mode == GL_TRIANGLE_STRIP) {
        // Every vertex after the second closes a triangle, so 10 vertices give eight. Odd
        // triangles swap their first two corners, which keeps the winding the same along the
        // strip.
        for (size_t k = 0; k + 2 < v.size(); k++) {
            if (k % 2 == 0)
                out.push_back({pos(v[k]), pos(v[k + 1]), pos(v[k + 2])});
            else
                out.push_back({pos(v[k + 1]), pos(v[k]), pos(v[k + 2])});
        }
    }
    // Any other mode gives an empty list, which facing then reports as 0.
    return out;
}

// Newell's normal of a polygon: the side its counter-clockwise order faces, and
// twice its area; robust against the coinciding corners at the poles.
V3 faceNormal(const std::vector<V3>& poly)
{
    // For the unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0) only the third edge adds to z, (1 -
    // 0) * (1 + 1) = 2: twice the area, pointing to +z.
    V3 n{0, 0, 0};
    for (size_t k = 0; k < poly.size(); k++) {
        const V3 a = poly[k];
        // The modulo joins the last corner back to the first; without that edge the sum would not
        // be the polygon's normal.
        const V3 b = poly[(k + 1) % poly.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// +1 when every non-degenerate face of the batch has its counter-clockwise side
// away from c, -1 when every one faces c, 0 when they disagree or none counts.
int facing(const Batch& b, CVector3 c)
{
    // Counts both sides instead of stopping at the first face, so a strip with mixed winding
    // yields 0 and matches neither expected sign.
    int outward = 0;
    int inward = 0;
    for (const auto& poly : faces(b)) {
        const V3 n = faceNormal(poly);
        // Triangles with two corners at a pole have practically no area, and the direction of
        // their normal would be rounding noise.
        if (length(n) < 1e-9)
            continue;
        // The plain mean of the corners, with a repeated corner counted twice. That is not the
        // true centre of area, but it is enough to tell which side of the face c is on.
        V3 centroid{0, 0, 0};
        for (const V3& p : poly) {
            centroid.x += p.x / poly.size();
            centroid.y += p.y / poly.size();
            centroid.z += p.z / poly.size();
        }
        (dot(n, centroid - v3(c)) > 0 ? outward : inward)++;
    }
    // One dissenting face is enough to fall through to 0.
    if (outward > 0 && inward == 0)
        return 1;
    if (inward > 0 && outward == 0)
        return -1;
    return 0;
}

std::vector<Batch> wedgeBatches(CVector3 c, double r, int n, int method, double theta1, double theta2,
                                double phi1, double phi2)
{
    return glrec::batches(record([&] { sphereWedge(c, r, n, method, theta1, theta2, phi1, phi2); }));
}

// The three components differ and none is zero, so a swapped axis or a forgotten offset moves the
// vertices. Being at namespace scope, it can be used in lambdas that capture nothing.
const CVector3 centre = {0.25f, -0.5f, 1.0f};

} // namespace

// ---- sphere ------------------------------------------------------------------

struct PointCase {
    double r;
    int n;
};

// Lets gtest print the parameter readably when a case fails.
std::ostream& operator<<(std::ostream& os, const PointCase& pc)
{
    return os << "r " << pc.r << " n " << pc.n;
}

class SpherePoint : public ::testing::TestWithParam<PointCase> {};

// Compares the whole call list, so a stray normal, a second vertex or another begin/end pair fails
// as well.
TEST_P(SpherePoint, DrawsTheCentreAloneWithoutANormal)
{
    const PointCase pc = GetParam();
    const std::vector<Call> want = {C("glBegin", {I(GL_POINTS)}),
                                    C("glVertex3f", {F(centre.x), F(centre.y), F(centre.z)}),
                                    C("glEnd")};
    EXPECT_EQ(record([&] { sphere(centre, pc.r, pc.n); }), want);
    // The wedge gets the full turn from pole to pole, and must still fall back to the same single
    // point.
    EXPECT_EQ(record([&] { sphereWedge(centre, pc.r, pc.n, 0, 0.0, fullTurn, -quarter, quarter); }), want);
}

// The cases cover densities whose size is below 4 with a usable radius, and zero radii of either
// sign with densities that would otherwise draw strips. A density of 4 is the smallest that
// SphereCounts expects to draw.
INSTANTIATE_TEST_SUITE_P(TooCoarseOrFlat, SpherePoint,
                         ::testing::Values(PointCase{0.9, 0}, PointCase{0.9, 1}, PointCase{0.9, 2},
                                           PointCase{0.9, 3}, PointCase{0.9, -3}, PointCase{-0.9, -3},
                                           PointCase{0.0, 100}, PointCase{-0.0, 100}, PointCase{0.0, -4}),
                         [](const ::testing::TestParamInfo<PointCase>& info) {
                             // "r0_9_n3", "rMinus0_9_nMinus3": test names take letters, digits and "_".
                             std::ostringstream os;
                             // Negative zero streams as "-0", so it becomes "rMinus0_n100" and
                             // does not clash with "r0_n100"; names within a suite must be unique.
                             os << "r" << info.param.r << "_n" << info.param.n;
                             std::string name;
                             for (char ch : os.str())
                                 name += ch == '-' ? "Minus" : ch == '.' ? "_" : std::string(1, ch);
                             return name;
                         });

TEST(Sphere, NegativeRadiusAndDensityDrawWhatTheirSizesDraw)
{
    // Compares complete call lists, so order and vertex values must agree exactly, not just the
    // shape.
    const std::vector<Call> positive = record([] { sphere(centre, 0.9, 100); });
    EXPECT_EQ(record([] { sphere(centre, -0.9, -100); }), positive);
    EXPECT_EQ(record([] { sphere(centre, -0.9, 100); }), positive);
    EXPECT_EQ(record([] { sphere(centre, 0.9, -100); }), positive);
}

class SphereCounts : public ::testing::TestWithParam<int> {};

// There is one strip more than there are steps, because the strip index runs from 0 to n
// inclusive; LastStripRepeatsTheFirst covers what the extra one holds.
TEST_P(SphereCounts, NPlusOneQuadStripsOfNPlusOnePairs)
{
    const int n = GetParam();
    const std::vector<Batch> b = glrec::batches(record([&] { sphere(centre, 1.0, n); }));
    ASSERT_EQ(b.size(), size_t(n + 1));
    size_t total = 0;
    for (const Batch& strip : b) {
        EXPECT_EQ(strip.mode, GLenum(GL_QUAD_STRIP));
        EXPECT_EQ(strip.vertices.size(), size_t(2 * (n + 1)));
        for (const auto& v : strip.vertices)
            EXPECT_TRUE(v.hasNormal);
        total += strip.vertices.size();
    }
    // For n = 4 that is 5 strips of 10 vertices, 50 in all.
    EXPECT_EQ(total, size_t(2 * (n + 1) * (n + 1)));
    // Every normal and vertex is one call of its own, alternating.
    EXPECT_EQ(glrec::named("glNormal3f").size(), total);
    // named takes no call list and reads the recorder itself, so nothing else may be recorded
    // between the draw above and these counts.
    EXPECT_EQ(glrec::named("glVertex3f").size(), total);
}

INSTANTIATE_TEST_SUITE_P(Densities, SphereCounts, ::testing::Values(4, 5, 6, 7, 100),
                         [](const ::testing::TestParamInfo<int>& info) { return "n" + std::to_string(info.param); });

TEST(Sphere, HundredStepsGiveTwentyThousandFourHundredTwoVertices)
{
    size_t total = 0;
    for (const Batch& b : glrec::batches(record([] { sphere(centre, 0.9, 100); })))
        total += b.vertices.size();
    // 2 * 101 * 101, from 101 strips of 101 pairs.
    EXPECT_EQ(total, 20402u);
}

TEST(Sphere, FourStepsPutRingsOneAndThreeOnThePoles)
{
    // At the origin floats can still hold offsets of a few 1e-9; around centre such offsets would
    // be rounded away before the tight pole check could see them.
    const CVector3 origin = {0.0f, 0.0f, 0.0f};
    const std::vector<Batch> b = glrec::batches(record([&] { sphere(origin, 1.0, 4); }));
    ASSERT_EQ(b.size(), 5u);
    // Strip j holds ring j + 1 in its even and ring j in its odd vertices.
    auto ring = [&](int k) {
        // Ring 0 is in no strip's even vertices, so it is taken from the odd ones of strip 0; ring
        // k otherwise comes from strip k - 1.
        std::vector<V3> out;
        const Batch& strip = k == 0 ? b[0] : b[k - 1];
        for (size_t m = (k == 0 ? 1 : 0); m < strip.vertices.size(); m += 2)
            out.push_back(pos(strip.vertices[m]));
        return out;
    };
    // fullTurn falls about 7.2e-9 short of two pi. Ring 1 takes a quarter of that, 1.8e-9, and
    // ring 3 three quarters, 5.4e-9, which is why the bound is 6e-9.
    for (const V3& p : ring(1))
        EXPECT_LT(length(p - V3{0, 1, 0}), 6e-9);
    for (const V3& p : ring(3))
        EXPECT_LT(length(p - V3{0, -1, 0}), 6e-9);
    for (const V3& p : ring(2))  // half a turn of latitude: the equator, seen from the far side
        EXPECT_NEAR(p.y, 0.0, 1e-6);
}

// Steps of 60 degrees never land on 90 or 270, so no ring shrinks to a pole. The strip that
// crosses the pole has both rings at one height, and its quads span the opening as a disc.
TEST(Sphere, SixStepsCloseThePolesWithFlatDiscs)
{
    const double r = 1.5;
    const std::vector<Batch> b = glrec::batches(record([&] { sphere(centre, r, 6); }));
    ASSERT_EQ(b.size(), 7u);
    // Strip 1 joins the rings at 60 and 120 degrees, strip 4 those at 240 and 300.
    const struct {
        int strip;
        double height;
    } discs[] = {{1, centre.y + r * std::sqrt(3.0) / 2}, {4, centre.y - r * std::sqrt(3.0) / 2}};
    for (const auto& d : discs) {
        const auto& v = b[d.strip].vertices;
        // The cosines of 60 and 120 degrees are 0.5 and -0.5, so at the same longitude the two
        // points of a pair lie on opposite sides of the axis.
        for (size_t k = 0; k + 1 < v.size(); k += 2) {
            EXPECT_NEAR(v[k].pos[1], d.height, 1e-6);
            EXPECT_NEAR(v[k + 1].pos[1], d.height, 1e-6);
            // Each pair joins two points half a turn apart around the axis.
            EXPECT_NEAR(v[k].pos[0] - centre.x, -(v[k + 1].pos[0] - centre.x), 1e-6);
            EXPECT_NEAR(v[k].pos[2] - centre.z, -(v[k + 1].pos[2] - centre.z), 1e-6);
        }
    }
}

// Strip n starts at a full turn of latitude: with n = 6 it spans 360 to 420 degrees, the same as 0
// to 60. The angles differ as numbers, so the match is within a tolerance, not in bits.
TEST(Sphere, LastStripRepeatsTheFirst)
{
    for (int n : {6, 100}) {
        const std::vector<Batch> b = glrec::batches(record([&] { sphere(centre, 0.9, n); }));
        ASSERT_EQ(b.size(), size_t(n + 1));
        const auto& first = b.front().vertices;
        const auto& last = b.back().vertices;
        ASSERT_EQ(first.size(), last.size());
        for (size_t k = 0; k < first.size(); k++) {
            EXPECT_LT(length(pos(first[k]) - pos(last[k])), 1e-6) << "n " << n << " vertex " << k;
            EXPECT_LT(length(normal(first[k]) - normal(last[k])), 1e-6) << "n " << n << " vertex " << k;
        }
    }
}

// The last pair is a full turn of longitude past the first. With n = 7 a strip has 16 vertices, so
// 0 meets 14 and 1 meets 15; even and odd stay apart as they belong to different rings.
TEST(Sphere, EachStripClosesOnItself)
{
    for (const Batch& strip : glrec::batches(record([] { sphere(centre, 0.9, 7); }))) {
        const auto& v = strip.vertices;
        EXPECT_LT(length(pos(v[0]) - pos(v[v.size() - 2])), 1e-6);
        EXPECT_LT(length(pos(v[1]) - pos(v[v.size() - 1])), 1e-6);
    }
}

TEST(Sphere, NormalsAreUnitAndPointFromTheCentreToTheVertex)
{
    const double r = 1.7;
    for (int n : {7, 100}) {
        for (const Batch& strip : glrec::batches(record([&] { sphere(centre, r, n); }))) {
            for (const auto& v : strip.vertices) {
                const V3 nrm = normal(v);
                EXPECT_NEAR(length(nrm), 1.0, 1e-6);
                const V3 d = pos(v) - v3(centre);
                // Dividing by r should give back the unit direction, which ties the normal to the
                // position independently of expectedVertex.
                const V3 radial = {d.x / r, d.y / r, d.z / r};
                EXPECT_LT(length(nrm - radial), 2e-6);
            }
        }
    }
}

// Between 90 and 270 degrees the height falls as latitude grows while the turn around the axis
// keeps its sense, so the winding flips. Strip 8 repeats strip 0 and shares its sign.
TEST(Sphere, StripsFaceTheCentreWhereTheLatitudeCosineIsPositive)
{
    // Eight steps of 45 degrees: strip j spans latitudes 45j to 45(j + 1) degrees.
    const int expected[9] = {-1, -1, 1, 1, 1, 1, -1, -1, -1};
    const std::vector<Batch> b = glrec::batches(record([] { sphere(centre, 0.9, 8); }));
    ASSERT_EQ(b.size(), 9u);
    for (int j = 0; j < 9; j++)
        EXPECT_EQ(facing(b[j], centre), expected[j]) << "strip " << j;
}

TEST(Sphere, VerticesMatchTheFormulasBitForBit)
{
    const double r = 0.9;
    const int n = 100;
    const std::vector<Batch> b = glrec::batches(record([&] { sphere(centre, r, n); }));
    ASSERT_EQ(b.size(), size_t(n + 1));
    // The picks include awkward places: strips 24 and 74 end on the poles (25 and 75 of 100
    // steps), strip 49 ends at half a turn, and {100, 100} is the very last pair.
    const struct {
        int j, i;
    } picks[] = {{0, 0}, {0, 1}, {13, 37}, {24, 50}, {49, 99}, {74, 3}, {100, 100}};
    for (const auto& pk : picks) {
        SCOPED_TRACE(::testing::Message() << "strip " << pk.j << " pair " << pk.i);
        // Multiplies before dividing; computing a step size first could round differently and
        // break the bit comparison.
        const double theta1 = double(pk.j) * fullTurn / n;
        const double theta2 = double(pk.j + 1) * fullTurn / n;
        const double theta3 = double(pk.i) * fullTurn / n;
        // Even vertices lie on the strip's far ring, theta2, and odd ones on theta1. sphereWedge
        // has them the other way round.
        expectVertex(b[pk.j].vertices[2 * pk.i], expectedVertex(centre, r, theta2, theta3));
        expectVertex(b[pk.j].vertices[2 * pk.i + 1], expectedVertex(centre, r, theta1, theta3));
    }
}

// ---- sphereWedge -------------------------------------------------------------

TEST(SphereWedge, NegativeRadiusAndDensityDrawWhatTheirSizesDraw)
{
    const std::vector<Call> positive = record([] { sphereWedge(centre, 0.8, 12, 0, 0.0, 2.0, -0.7, 0.7); });
    EXPECT_EQ(record([] { sphereWedge(centre, -0.8, -12, 0, 0.0, 2.0, -0.7, 0.7); }), positive);
}

// Unlike sphere, the wedge has no extra strip: n strips already reach from phi1 to phi2. With n =
// 4 that is 4 strips of 10 vertices.
TEST(SphereWedge, NStripsOfNPlusOnePairs)
{
    for (int n : {4, 15, 50}) {
        const std::vector<Batch> b = wedgeBatches(centre, 1.0, n, 0, 2.0, 4.0, -quarter, quarter);
        ASSERT_EQ(b.size(), size_t(n)) << "n " << n;
        for (const Batch& strip : b) {
            EXPECT_EQ(strip.mode, GLenum(GL_QUAD_STRIP));
            EXPECT_EQ(strip.vertices.size(), size_t(2 * (n + 1)));
        }
    }
}

// The expected list is the quad recording with only the mode of each glBegin replaced, so
// vertices, normals and their order must stay identical.
TEST(SphereWedge, AnyNonZeroMethodGivesTriangleStripsOfTheSameVertices)
{
    const std::vector<Call> quads = record([] { sphereWedge(centre, 1.0, 6, 0, 0.5, 2.5, -1.0, 0.4); });
    std::vector<Call> triangles = quads;
    for (Call& c : triangles)
        if (c.name == "glBegin")
            c.args[0] = I(GL_TRIANGLE_STRIP);
    for (int method : {1, -1, 7})
        EXPECT_EQ(record([&] { sphereWedge(centre, 1.0, 6, method, 0.5, 2.5, -1.0, 0.4); }), triangles)
            << "method " << method;
}

// One pair of ranges with the sign that facing must return for every strip: 1 outward, -1 towards
// the centre.
struct Winding {
    const char* name;
    double theta1, theta2, phi1, phi2;
    int facing;
};

std::ostream& operator<<(std::ostream& os, const Winding& w) { return os << w.name; }

class SphereWedgeWinding : public ::testing::TestWithParam<Winding> {};

// Swapping the ends of one range mirrors the vertex order and flips the sign; swapping both flips
// it twice. Both methods must agree, since a triangle strip keeps the winding of the quad strip
// with the same vertices.
TEST_P(SphereWedgeWinding, ReversingOneRangeTurnsTheFacesReversingBothRestoresThem)
{
    const Winding w = GetParam();
    for (int method : {0, 1}) {
        const std::vector<Batch> b = wedgeBatches(centre, 1.0, 4, method, w.theta1, w.theta2, w.phi1, w.phi2);
        ASSERT_EQ(b.size(), 4u);
        for (size_t j = 0; j < b.size(); j++) {
            EXPECT_EQ(b[j].vertices.size(), 10u);
            EXPECT_EQ(facing(b[j], centre), w.facing) << "method " << method << " strip " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    WholeSphere, SphereWedgeWinding,
    ::testing::Values(Winding{"Increasing", 0.0, fullTurn, -quarter, quarter, 1},
                      Winding{"LongitudeSwapped", fullTurn, 0.0, -quarter, quarter, -1},
                      Winding{"LatitudeSwapped", 0.0, fullTurn, quarter, -quarter, -1},
                      Winding{"BothSwapped", fullTurn, 0.0, quarter, -quarter, 1}),
    [](const ::testing::TestParamInfo<Winding>& info) { return std::string(info.param.name); });

// With theta1 equal to theta2 the step is exactly zero, so each pair repeats the first bit for
// bit. k % 2 picks the vertex of the first pair on the same ring.
TEST(SphereWedge, ZeroWidthStripsStandAtOneLongitude)
{
    const std::vector<Batch> b = wedgeBatches(centre, 1.0, 5, 0, 1.3, 1.3, -0.6, 0.9);
    ASSERT_EQ(b.size(), 5u);
    for (const Batch& strip : b)
        for (size_t k = 2; k < strip.vertices.size(); k++)
            for (int a = 0; a < 3; a++)
                EXPECT_EQ(glrec::bits(strip.vertices[k].pos[a]), glrec::bits(strip.vertices[k % 2].pos[a]));
}

// Equal latitudes do not reduce the strip count. k - k % 2 is the even vertex of the pair, so the
// second check demands that both vertices of a pair coincide.
TEST(SphereWedge, ZeroHeightGivesNIdenticalFlatStrips)
{
    const std::vector<Batch> b = wedgeBatches(centre, 1.0, 5, 0, 0.0, 2.0, 0.4, 0.4);
    ASSERT_EQ(b.size(), 5u);
    for (const Batch& strip : b) {
        ASSERT_EQ(strip.vertices.size(), b[0].vertices.size());
        for (size_t k = 0; k < strip.vertices.size(); k++)
            for (int a = 0; a < 3; a++) {
                EXPECT_EQ(glrec::bits(strip.vertices[k].pos[a]), glrec::bits(b[0].vertices[k].pos[a]));
                EXPECT_EQ(glrec::bits(strip.vertices[k].pos[a]),
                          glrec::bits(strip.vertices[k - k % 2].pos[a]));
            }
    }
}

TEST(SphereWedge, EndRingsLieAtPhiAndEndPairsAtTheta)
{
    const double theta1 = 0.3, theta2 = 2.9, phi1 = -1.1, phi2 = 0.7, r = 0.8;
    const int n = 9;
    const std::vector<Batch> b = wedgeBatches(centre, r, n, 0, theta1, theta2, phi1, phi2);
    ASSERT_EQ(b.size(), size_t(n));
    // Checks position only, and within a tolerance, because the last longitude is reached by
    // stepping and may miss theta2 by rounding.
    auto near = [](const glrec::Vertex& v, const Expected& e) {
        return length(pos(v) - V3{e.pos[0], e.pos[1], e.pos[2]}) < 1e-6;
    };
    // Even vertices of the first strip form the ring at phi1, odd vertices of the last strip the
    // ring at phi2.
    for (int i = 0; i <= n; i++) {
        const double longitude = theta1 + double(i) * (theta2 - theta1) / n;
        EXPECT_TRUE(near(b[0].vertices[2 * i], expectedVertex(centre, r, phi1, longitude))) << i;
        EXPECT_TRUE(near(b[n - 1].vertices[2 * i + 1], expectedVertex(centre, r, phi2, longitude))) << i;
    }
    for (int j = 0; j < n; j++) {
        const double t1 = phi1 + double(j) * (phi2 - phi1) / n;
        const double t2 = phi1 + double(j + 1) * (phi2 - phi1) / n;
        // The first pair is at theta1 itself, the last at theta2 up to rounding.
        expectVertex(b[j].vertices[0], expectedVertex(centre, r, t1, theta1));
        // At i = 0 the longitude is theta1 plus exactly zero, so the first pair can be held to a
        // bitwise match.
        expectVertex(b[j].vertices[1], expectedVertex(centre, r, t2, theta1));
        EXPECT_TRUE(near(b[j].vertices[2 * n], expectedVertex(centre, r, t1, theta2))) << j;
        EXPECT_TRUE(near(b[j].vertices[2 * n + 1], expectedVertex(centre, r, t2, theta2))) << j;
    }
}

TEST(SphereWedge, VerticesMatchTheFormulasBitForBit)
{
    const double r = 0.8, theta1 = 0.0, theta2 = 2.0, phi1 = -0.7853981625, phi2 = 0.7853981625;
    const int n = 50;
    const std::vector<Batch> b = wedgeBatches(centre, r, n, 0, theta1, theta2, phi1, phi2);
    ASSERT_EQ(b.size(), size_t(n));
    // Covers both ends of each range and the middle: {25, 25} is latitude 0 and longitude 1.0,
    // {49, 50} ends at phi2 and theta2.
    const struct {
        int j, i;
    } picks[] = {{0, 0}, {0, 50}, {17, 23}, {25, 25}, {49, 1}, {49, 50}};
    for (const auto& pk : picks) {
        SCOPED_TRACE(::testing::Message() << "strip " << pk.j << " pair " << pk.i);
        // Same rule as for the sphere: the range is multiplied by the index first and divided by n
        // last, so the rounding matches.
        const double t1 = phi1 + double(pk.j) * (phi2 - phi1) / n;
        const double t2 = phi1 + double(pk.j + 1) * (phi2 - phi1) / n;
        const double t3 = theta1 + double(pk.i) * (theta2 - theta1) / n;
        expectVertex(b[pk.j].vertices[2 * pk.i], expectedVertex(centre, r, t1, t3));
        expectVertex(b[pk.j].vertices[2 * pk.i + 1], expectedVertex(centre, r, t2, t3));
    }
}

// The lowest ring must shrink to the south pole and the highest to the north pole, and every
// strip's last pair must meet its first, leaving no gap at the seam.
TEST(SphereWedge, FullTurnFromPoleToPoleIsAClosedSphere)
{
    const std::vector<Batch> b = wedgeBatches(centre, 1.0, 4, 0, 0.0, fullTurn, -quarter, quarter);
    ASSERT_EQ(b.size(), 4u);
    const V3 south = {centre.x, centre.y - 1.0, centre.z};
    const V3 north = {centre.x, centre.y + 1.0, centre.z};
    for (size_t k = 0; k < b[0].vertices.size(); k += 2)
        EXPECT_LT(length(pos(b[0].vertices[k]) - south), 1e-6);
    for (size_t k = 1; k < b[3].vertices.size(); k += 2)
        EXPECT_LT(length(pos(b[3].vertices[k]) - north), 1e-6);
    for (const Batch& strip : b) {
        const auto& v = strip.vertices;
        EXPECT_LT(length(pos(v[0]) - pos(v[v.size() - 2])), 1e-6);
        EXPECT_LT(length(pos(v[1]) - pos(v[v.size() - 1])), 1e-6);
    }
}
