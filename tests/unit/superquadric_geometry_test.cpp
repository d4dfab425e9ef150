/*
 * Checks the superquadric maths, tessellators, named solids and text report, mostly by exact
 * comparison. A test builds a record, lets the library draw into the GL recorder, and then reads
 * the result back either as a flat list of calls or as batches of vertices. The reference stream
 * comes from a second walk over the same record, which takes its points from the library's
 * evaluators and repeats the tessellator's float arithmetic step by step. The recorder's log is
 * shared and keeps growing, so it has to be reset before a draw whose calls are to be compared.
 */
#include "superquadric.h"

#include "glrecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <set>
#include <sstream>

using namespace prim;

using glrec::C;
using glrec::F;
using glrec::I;

namespace {

// The viewer's starting record: unit scales, circular profiles, 8 x 8 segments.
SuperQuadric unitRecord()
{
    // Value-initialised, so displayList, which is not set below, does not hold an indeterminate
    // value.
    SuperQuadric sq{};
    sq.xScale = sq.yScale = sq.zScale = 1.0f;
    sq.innerRadius = 2.0f;
    sq.nsFactor = sq.ewFactor = 1.0f;
    // u spans half a turn, pole to pole on an ellipsoid, while v spans a full turn. A toroid needs
    // a full turn in u as well to close its tube.
    sq.uInit = -sqHalfPi;
    sq.uFinal = sqHalfPi;
    sq.vInit = -sqPi;
    sq.vFinal = sqPi;
    sq.uSegments = sq.vSegments = 8;
    sq.sInit = sq.tInit = 0.0f;
    sq.sFinal = sq.tFinal = 1.0f;
    return sq;
}

struct Point {
    float x, y, z, nx, ny, nz;
};

// Wraps the evaluator's six out-parameters in a return value, which gives both solids the one
// signature that Evaluate needs.
Point ellipsoidAt(const SuperQuadric& sq, float u, float v)
{
    Point p;
    sqEllipsoid(sq.xScale, sq.yScale, sq.zScale, u, v, sq.nsFactor, sq.ewFactor, &p.x, &p.y, &p.z,
                &p.nx, &p.ny, &p.nz);
    return p;
}

// Same shape as ellipsoidAt, but passes the inner radius too, which only the toroid takes.
Point toroidAt(const SuperQuadric& sq, float u, float v)
{
    Point p;
    sqToroid(sq.xScale, sq.yScale, sq.zScale, u, v, sq.nsFactor, sq.ewFactor, sq.innerRadius, &p.x,
             &p.y, &p.z, &p.nx, &p.ny, &p.nz);
    return p;
}

using Evaluate = Point (*)(const SuperQuadric&, float, float);

// The stream a tessellation must produce, walked from the record here.
std::vector<glrec::Call> expectedStream(const SuperQuadric& sq, Evaluate at, bool makeList,
                                        bool textured)
{
    std::vector<glrec::Call> out;
    // The steps are single precision on purpose: the streams are compared exactly, so a step
    // formed in double could differ in the last bit.
    const float du = (sq.uFinal - sq.uInit) / float(sq.uSegments);
    const float dv = (sq.vFinal - sq.vInit) / float(sq.vSegments);
    const float ds = (sq.sFinal - sq.sInit) / float(sq.uSegments);
    const float dt = (sq.tFinal - sq.tInit) / float(sq.vSegments);
    if (makeList)
        out.push_back(C("glNewList", {I(sq.displayList), I(GL_COMPILE)}));
    out.push_back(C("glBegin", {I(GL_QUADS)}));
    // u and s are carried forward by adding the step, not recomputed as start + i * step. The two
    // ways round differently, and the expected stream has to round as the tessellator does.
    float u = sq.uInit, s = sq.sInit;
    for (int i = 0; i < sq.uSegments; i++) {
        // v and t restart with each row, so rounding built up along one row does not leak into the
        // next.
        float v = sq.vInit, t = sq.tInit;
        for (int j = 0; j < sq.vSegments; j++) {
            // Corner order is (u, v), (u+du, v), (u+du, v+dv), (u, v+dv). On the sphere near u = v
            // = 0, seen from +x with z up, that goes up, right, then down: clockwise from outside.
            const float cu[4] = {u, u + du, u + du, u};
            const float cv[4] = {v, v, v + dv, v + dv};
            const float cs[4] = {s, s + ds, s + ds, s};
            const float ct[4] = {t, t, t + dt, t + dt};
            for (int k = 0; k < 4; k++) {
                const Point p = at(sq, cu[k], cv[k]);
                // Normal and texture coordinate come before the vertex because glVertex takes
                // whatever attributes are current at that moment.
                out.push_back(C("glNormal3f", {F(p.nx), F(p.ny), F(p.nz)}));
                if (textured)
                    out.push_back(C("glTexCoord2f", {F(cs[k]), F(ct[k])}));
                out.push_back(C("glVertex3f", {F(p.x), F(p.y), F(p.z)}));
            }
            // This is the same sum that gave corners 2 and 3 their v, so neighbouring quads share
            // their edge bit for bit.
            v = v + dv;
            t = t + dt;
        }
        u = u + du;
        s = s + ds;
    }
    out.push_back(C("glEnd"));
    if (makeList)
        out.push_back(C("glEndList"));
    return out;
}

class SuperquadricGeometry : public ::testing::Test {
protected:
    void SetUp() override { glrec::reset(); }
};

TEST_F(SuperquadricGeometry, SignAndMagnitude)
{
    struct Case {
        float x, sign, magnitude;
    };
    // The tiny negative value shows that the sign is taken by comparison with zero, without a
    // tolerance.
    for (const Case& c : {Case{-2.5f, -1, 2.5f}, Case{3, 1, 3}, Case{0, 0, 0}, Case{-1e-30f, -1, 1e-30f}}) {
        EXPECT_EQ(sgnf(c.x), c.sign) << c.x;
        EXPECT_EQ(absf(c.x), c.magnitude) << c.x;
    }
    // EXPECT_EQ holds 0.0f and -0.0f equal, so the sign of a returned zero is left open. A NaN is
    // neither above nor below zero and has to yield 0.
    EXPECT_EQ(sgnf(-0.0f), 0.0f);
    EXPECT_EQ(sgnf(NAN), 0.0f);
}

// At exponent 0 the power of 0 is 1, yet sqS must give 0 because the sign of sin(0) is 0. At
// exponent -1 the power is infinite, and 0 times infinity is NaN.
TEST_F(SuperquadricGeometry, SignedPowersAtZero)
{
    for (float e : {0.0f, 0.2f, 1.0f, 2.0f, 4.0f}) {
        EXPECT_EQ(sqC(0, e), 1.0f) << e;
        EXPECT_EQ(sqS(0, e), 0.0f) << e;
    }
    EXPECT_TRUE(std::isnan(sqS(0, -1.0f)));
}

// As a float, half pi is 1.5707964, slightly more than the real value, so its cosine is about
// -4.37e-8 rather than 0. Exponent 0 turns that tiny magnitude into 1 while the sign stays, which
// gives -1. The first row of an ellipsoid with nsFactor 0 depends on this.
TEST_F(SuperquadricGeometry, SinglePrecisionHalfPiLiesBeyondTheQuarterTurn)
{
    for (float u : {sqHalfPi, -sqHalfPi}) {
        EXPECT_EQ(sqC(u, 1), -4.371139e-8f) << u;
        EXPECT_EQ(sqC(u, 0), -1.0f) << u;
    }
    EXPECT_EQ(sqS(-sqHalfPi, 3), -1.0f);
    // The sign comes back after the power: odd symmetry for any exponent.
    EXPECT_EQ(sqC(sqPi, 0.5f), -1.0f);
    EXPECT_EQ(sqS(-0.5f, 0.3f), -sqS(0.5f, 0.3f));
    // The offset is added to the signed power: 2 + 1 = 3 on the outer side and 2 - 1 = 1 on the
    // inner side.
    EXPECT_EQ(sqCT(0, 1, 2.0f), 3.0f);
    EXPECT_EQ(sqCT(sqPi, 1, 2.0f), 1.0f);
}

TEST_F(SuperquadricGeometry, EllipsoidOnTheUnitSphere)
{
    const Point p = ellipsoidAt(unitRecord(), 0, 0);
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_EQ(p.z, 0.0f);
    EXPECT_EQ(p.nx, 1.0f);
    EXPECT_EQ(p.ny, 0.0f);
    EXPECT_EQ(p.nz, 0.0f);

    // Scales multiply the point and divide the normal.
    SuperQuadric sq = unitRecord();
    sq.xScale = 2.0f;
    sq.zScale = 4.0f;
    // At u = v = 0 the point is (xScale, 0, 0) and the normal (1 / xScale, 0, 0), so a scale of 2
    // gives 2 and 0.5.
    const Point q = ellipsoidAt(sq, 0, 0);
    EXPECT_EQ(q.x, 2.0f);
    EXPECT_EQ(q.nx, 0.5f);
    const Point top = ellipsoidAt(sq, 1.0f, 0);
    // The sine is taken in double and rounded once to float. With zScale 4 the point is about
    // 3.366 high and the normal component about 0.210.
    EXPECT_EQ(top.z, 4.0f * float(std::sin(1.0)));
    EXPECT_EQ(top.nz, float(std::sin(1.0)) / 4.0f);
}

TEST_F(SuperquadricGeometry, ToroidFactorIsTheReciprocalOfScalePlusInnerRadius)
{
    const SuperQuadric sq = unitRecord();  // scales 1, inner radius 2: A = 1/3
    const float a = 1.0f / 3.0f;
    // On the outer equator the ring term is 2 + 1 = 3, so x is 3 * 1/3. The product rounds to
    // exactly 1 in float, which is why both forms can be expected.
    const Point outer = toroidAt(sq, 0, 0);
    EXPECT_EQ(outer.x, a * 3.0f);
    EXPECT_EQ(outer.x, 1.0f);
    EXPECT_EQ(outer.y, 0.0f);
    EXPECT_EQ(outer.z, 0.0f);
    EXPECT_EQ(outer.nx, 1.0f / a);
    EXPECT_EQ(outer.nx, 3.0f);
    // Half a turn round the tube gives 2 - 1 = 1, hence x = a. z is not quite 0, because sqPi is
    // not exactly pi.
    const Point inner = toroidAt(sq, sqPi, 0);
    EXPECT_EQ(inner.x, a);
    EXPECT_EQ(inner.z, a * float(std::sin(double(sqPi))));

    // The tube angle takes ewFactor, the ring angle nsFactor.
    SuperQuadric swapped = sq;
    swapped.nsFactor = 0.5f;
    swapped.ewFactor = 3.0f;
    const Point p = toroidAt(swapped, 0.7f, 0.4f);
    // The grouping of the products matters for exact equality. Normals use 2 minus the factor as
    // exponent: 2 - 3 = -1 for the tube and 2 - 0.5 = 1.5 for the ring.
    EXPECT_EQ(p.z, a * sqS(0.7f, 3.0f));
    EXPECT_EQ(p.x, (a * sqCT(0.7f, 3.0f, 2.0f)) * sqC(0.4f, 0.5f));
    EXPECT_EQ(p.ny, (sqC(0.7f, -1.0f) * sqS(0.4f, 1.5f)) / a);
}

TEST_F(SuperquadricGeometry, StreamFollowsTheWalkCornerByCorner)
{
    SuperQuadric sq = unitRecord();
    // Unequal factors, scales and texture ranges make a mix-up of two fields show in the stream.
    // With 3 rows, for example, s steps by 0.75 / 3 = 0.25, while with 5 columns t steps by 3 / 5
    // = 0.6.
    sq.nsFactor = 0.7f;
    sq.ewFactor = 1.6f;
    sq.xScale = 1.5f;
    sq.sInit = 0.25f;
    sq.tFinal = 3.0f;
    sq.displayList = 7;
    // A few segments, and more columns than the tessellator keeps the terms of (4096).
    for (const auto& [u, v] : {std::pair{3, 5}, std::pair{2, 4100}}) {
        sq.uSegments = u;
        sq.vSegments = v;
        for (int makeList : {0, 1})
            for (int textured : {0, 1}) {
                // The recorder appends, so without this reset the calls of the previous draw would
                // precede the ones under test.
                glrec::reset();
                sqSolidEllipsoid(&sq, makeList, textured);
                EXPECT_EQ(glrec::calls(), expectedStream(sq, ellipsoidAt, makeList, textured))
                    << "ellipsoid " << u << " x " << v << " makeList " << makeList << " textured " << textured;
                glrec::reset();
                sqSolidToroid(&sq, makeList, textured);
                EXPECT_EQ(glrec::calls(), expectedStream(sq, toroidAt, makeList, textured))
                    << "toroid " << u << " x " << v << " makeList " << makeList << " textured " << textured;
            }
    }
}

TEST_F(SuperquadricGeometry, ListAndTextureSwitchOnlyTheirOwnCalls)
{
    const SuperQuadric sq = unitRecord();
    struct Case {
        int makeList, textured;
        size_t lists, texCoords;
    };
    // 8 x 8 quads of 4 corners make 256 vertices, with one normal each and, when textured, one
    // texture coordinate each. The list flag adds one opening and one closing call.
    for (const Case& c : {Case{0, 0, 0, 0}, Case{1, 0, 1, 0}, Case{0, 1, 0, 256}, Case{1, 1, 1, 256}}) {
        glrec::reset();
        sqSolidToroid(&sq, c.makeList, c.textured);
        EXPECT_EQ(glrec::named("glNewList").size(), c.lists);
        EXPECT_EQ(glrec::named("glEndList").size(), c.lists);
        EXPECT_EQ(glrec::named("glTexCoord2f").size(), c.texCoords);
        EXPECT_EQ(glrec::named("glVertex3f").size(), 256u);
        EXPECT_EQ(glrec::named("glNormal3f").size(), 256u);
    }
    // The list has to enclose the whole stream, so its calls must be the very first and very last.
    glrec::reset();
    SuperQuadric listed = sq;
    listed.displayList = 12;
    sqSolidEllipsoid(&listed, 1, 0);
    EXPECT_EQ(glrec::calls().front(), C("glNewList", {I(12), I(GL_COMPILE)}));
    EXPECT_EQ(glrec::calls().back(), C("glEndList"));
}

TEST_F(SuperquadricGeometry, EightByEightIsOneBatchOf64QuadsOnEighths)
{
    const SuperQuadric sq = unitRecord();
    sqSolidEllipsoid(&sq, 0, 1);
    const auto batches = glrec::batches();
    // An assertion, because the lines below index the first batch.
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].mode, GLenum(GL_QUADS));
    ASSERT_EQ(batches[0].vertices.size(), 256u);
    std::set<float> s, t;
    for (const glrec::Vertex& v : batches[0].vertices) {
        EXPECT_TRUE(v.hasNormal && v.hasTex);
        s.insert(v.tex[0]);
        t.insert(v.tex[1]);
    }
    std::set<float> eighths;
    for (int k = 0; k <= 8; k++)
        eighths.insert(k / 8.0f);
    // An eighth is exact in binary, so the running sums hit the nine values k / 8 without error
    // and the sets can be compared exactly.
    EXPECT_EQ(s, eighths);
    EXPECT_EQ(t, eighths);
}

// The Newell normal of each quad points against the vertex normals: clockwise seen from outside.
void expectClockwiseFromOutside(const glrec::Batch& batch, const char* what)
{
    // A fatal failure here leaves only this helper; the calling test carries on.
    ASSERT_EQ(batch.vertices.size() % 4, 0u);
    for (size_t q = 0; q < batch.vertices.size(); q += 4) {
        // Newell's sum runs over all four edges, so it still yields a normal when two corners of a
        // quad coincide, as they nearly do at the poles. A single cross product could pick the
        // collapsed edge and give almost nothing.
        double face[3] = {0, 0, 0}, outward[3] = {0, 0, 0};
        for (int k = 0; k < 4; k++) {
            const float* a = batch.vertices[q + k].pos;
            // The remainder joins corner 3 back to corner 0 and closes the loop.
            const float* b = batch.vertices[q + (k + 1) % 4].pos;
            face[0] += (double(a[1]) - b[1]) * (double(a[2]) + b[2]);
            face[1] += (double(a[2]) - b[2]) * (double(a[0]) + b[0]);
            face[2] += (double(a[0]) - b[0]) * (double(a[1]) + b[1]);
            for (int c = 0; c < 3; c++)
                outward[c] += batch.vertices[q + k].normal[c];
        }
        // The comparison below is strict, so a quad whose normal sum vanishes fails as well.
        const double dot = face[0] * outward[0] + face[1] * outward[1] + face[2] * outward[2];
        EXPECT_LT(dot, 0.0) << what << " quad " << q / 4;
    }
}

TEST_F(SuperquadricGeometry, QuadsWindClockwiseSeenFromOutside)
{
    SuperQuadric sq = unitRecord();
    sq.uSegments = 6;
    sq.vSegments = 10;
    sqSolidEllipsoid(&sq, 0, 0);
    expectClockwiseFromOutside(glrec::batches()[0], "ellipsoid");
    glrec::reset();
    // The record's half turn in u would cover only the outer half of the tube. The full turn
    // brings in the inner side, where the surface faces the axis.
    sq.uInit = -sqPi;
    sq.uFinal = sqPi;
    sqSolidToroid(&sq, 0, 0);
    expectClockwiseFromOutside(glrec::batches()[0], "toroid");
}

TEST_F(SuperquadricGeometry, UnequalCountsCoverBothRanges)
{
    SuperQuadric sq = unitRecord();
    sq.uSegments = 3;
    sq.vSegments = 5;
    sqSolidEllipsoid(&sq, 0, 1);
    const auto vertices = glrec::batches()[0].vertices;
    ASSERT_EQ(vertices.size(), 4u * 15u);
    // Three rows from pole to pole, five columns around.
    std::set<float> s, t;
    // Both start outside the unit sphere's range of -1 to 1, so the first vertex replaces them.
    float zMin = 2, zMax = -2;
    for (const glrec::Vertex& v : vertices) {
        s.insert(v.tex[0]);
        t.insert(v.tex[1]);
        zMin = std::min(zMin, v.pos[2]);
        zMax = std::max(zMax, v.pos[2]);
    }
    // 3 rows have 4 boundaries and 5 columns have 6. The exact set holds no near-duplicates,
    // because a quad's far edge and the next quad's near edge come from the same sum.
    EXPECT_EQ(s.size(), 4u);
    EXPECT_EQ(t.size(), 6u);
    EXPECT_NEAR(*s.rbegin(), 1.0f, 1e-6);
    EXPECT_NEAR(*t.rbegin(), 1.0f, 1e-6);
    // The south pole is the unmodified start value and so exact. The north pole is reached by
    // adding steps, hence the tolerance.
    EXPECT_EQ(zMin, -1.0f);
    EXPECT_NEAR(zMax, 1.0f, 1e-6);
    // The last corner of the first row sits back at the start of the longitude.
    EXPECT_NEAR(vertices[4 * 4 + 2].pos[0], vertices[0 + 1].pos[0], 1e-6);
}

TEST_F(SuperquadricGeometry, ZeroOrNegativeSegmentsGiveAnEmptyBatch)
{
    struct Case {
        int u, v;
    };
    // Without a row or a column no vertex is emitted, but the begin/end pair and, on request, the
    // list calls remain. A display list made this way is therefore still opened and closed.
    for (const Case& c : {Case{0, 8}, Case{8, 0}, Case{0, 0}, Case{-2, 5}}) {
        SuperQuadric sq = unitRecord();
        sq.uSegments = c.u;
        sq.vSegments = c.v;
        sq.displayList = 3;
        glrec::reset();
        sqSolidEllipsoid(&sq, 0, 1);
        EXPECT_EQ(glrec::calls(), (std::vector<glrec::Call>{C("glBegin", {I(GL_QUADS)}), C("glEnd")}));
        glrec::reset();
        sqSolidToroid(&sq, 1, 1);
        EXPECT_EQ(glrec::calls(), (std::vector<glrec::Call>{C("glNewList", {I(3), I(GL_COMPILE)}),
                                                            C("glBegin", {I(GL_QUADS)}), C("glEnd"),
                                                            C("glEndList")}));
    }
}

// With nsFactor 0 the cosine of the latitude contributes just its sign, and at u = -sqHalfPi that
// sign is negative. The row therefore has radius -1 instead of shrinking to a point: at v = -sqPi,
// x is +1 and not -1.
TEST_F(SuperquadricGeometry, SquaredLatitudeTurnsTheSouthPoleRowOutwardsOpposite)
{
    SuperQuadric sq = unitRecord();
    sq.nsFactor = 0;
    sqSolidEllipsoid(&sq, 0, 0);
    const auto vertices = glrec::batches()[0].vertices;
    // Step and running sum repeat the tessellator's arithmetic, so the comparisons below can be
    // exact.
    const float dv = (sqPi - -sqPi) / 8.0f;
    float v = -sqPi;
    for (int j = 0; j < 8; j++) {
        // Corners 0 and 3 of each quad of the first row lie at u = -pi/2.
        const glrec::Vertex& first = vertices[4 * j];
        const glrec::Vertex& last = vertices[4 * j + 3];
        EXPECT_EQ(first.pos[0], -sqC(v, 1)) << j;
        EXPECT_EQ(first.pos[1], -sqS(v, 1)) << j;
        EXPECT_EQ(first.pos[2], -1.0f) << j;
        EXPECT_EQ(last.pos[0], -sqC(v + dv, 1)) << j;
        EXPECT_EQ(last.pos[1], -sqS(v + dv, 1)) << j;
        EXPECT_EQ(last.pos[2], -1.0f) << j;
        v = v + dv;
    }
}

TEST_F(SuperquadricGeometry, InsideOutsideOfTheUnitSphere)
{
    const SuperQuadric sq = unitRecord();
    // For the unit sphere the value is x² + y² + z²: 0.36 + 0.64 = 1 on the surface, 0.75 inside
    // and 1.29 outside.
    EXPECT_FLOAT_EQ(sqEllipsoidInsideOut(&sq, 1, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(sqEllipsoidInsideOut(&sq, 0.6f, 0, 0.8f), 1.0f);
    EXPECT_LT(sqEllipsoidInsideOut(&sq, 0.5f, 0.5f, 0.5f), 1.0f);
    EXPECT_GT(sqEllipsoidInsideOut(&sq, 0.8f, 0.8f, 0.1f), 1.0f);
}

// A negative base with a fractional exponent makes pow return NaN. The functions must work on
// magnitudes, so flipping signs has to give the same value to the last bit.
TEST_F(SuperquadricGeometry, InsideOutsideIsRealAndSymmetricForNegativeCoordinates)
{
    SuperQuadric sq = unitRecord();
    sq.xScale = 1.5f;
    sq.zScale = 0.5f;
    sq.nsFactor = 0.3f;
    sq.ewFactor = 0.7f;
    const float x = 0.4f, y = 0.3f, z = 0.2f;
    const float ellipsoid = sqEllipsoidInsideOut(&sq, x, y, z);
    const float toroid = sqToroidInsideOut(&sq, x, y, z);
    ASSERT_TRUE(std::isfinite(ellipsoid));
    ASSERT_TRUE(std::isfinite(toroid));
    for (float sx : {1.0f, -1.0f})
        for (float sy : {1.0f, -1.0f})
            for (float sz : {1.0f, -1.0f}) {
                EXPECT_EQ(sqEllipsoidInsideOut(&sq, sx * x, sy * y, sz * z), ellipsoid);
                EXPECT_EQ(sqToroidInsideOut(&sq, sx * x, sy * y, sz * z), toroid);
            }
}

TEST_F(SuperquadricGeometry, ToroidInsideOutsideAroundTheTube)
{
    SuperQuadric sq = unitRecord();  // exponents 1: a ring torus about the circle of radius 2
    // The point on the centre circle gives 0 and points at tube distance 1 give 1. The origin lies
    // 2 away from the circle and so counts as outside.
    EXPECT_EQ(sqToroidInsideOut(&sq, 2, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ(sqToroidInsideOut(&sq, 0, 3, 0), 1.0f);
    EXPECT_FLOAT_EQ(sqToroidInsideOut(&sq, 2, 0, 1), 1.0f);
    EXPECT_GT(sqToroidInsideOut(&sq, 0, 0, 0), 1.0f);
    // Inside the hole the distance to the tube's centre line counts, for any exponent.
    sq.nsFactor = 0.6f;
    // Both points are 0.5 from the circle of radius 2, one with difference -0.5 and one with +0.5.
    EXPECT_EQ(sqToroidInsideOut(&sq, 1.5f, 0, 0), sqToroidInsideOut(&sq, 2.5f, 0, 0));
    EXPECT_TRUE(std::isfinite(sqToroidInsideOut(&sq, 1.5f, 0, 0)));
    EXPECT_LT(sqToroidInsideOut(&sq, 1.5f, 0, 0), 1.0f);
}

// A drawing call paired with the factors its record should hold. The toroid flag picks the
// evaluator, the u range and the way the scales are derived.
struct NamedSolid {
    const char* name;
    void (*draw)();
    bool toroid;
    float nsFactor, ewFactor;
};

// Size and inner radius differ, as do the two counts, so exchanged arguments change the stream.
const float solidSize = 1.25f;
const float solidInner = 0.5f;
const int solidU = 5;
const int solidV = 7;

// Runs of each named solid with the same size, inner radius and counts.
const NamedSolid namedSolids[] = {
    {"sphere", [] { sqSolidSphere(solidSize, solidU, solidV); }, false, 1, 1},
    {"cylinder", [] { sqSolidCylinder(solidSize, solidU, solidV); }, false, 0, 1},
    {"star", [] { sqSolidStar(solidSize, solidU, solidV); }, false, 4, 4},
    {"double pyramid", [] { sqSolidDoublePyramid(solidSize, solidU, solidV); }, false, 2, 2},
    {"pillow", [] { sqSolidPillow(solidSize, solidU, solidV); }, false, 1, 0},
    {"round cube", [] { sqSolidRoundCube(solidSize, solidU, solidV); }, false, 0.2f, 0.2f},
    {"torus", [] { sqSolidTorus(solidSize, solidInner, solidU, solidV); }, true, 1, 1},
    {"pineapple slice", [] { sqSolidPineappleSlice(solidSize, solidInner, solidU, solidV); }, true, 0, 1},
    {"square torus", [] { sqSolidSquareTorus(solidSize, solidInner, solidU, solidV); }, true, 0.2f, 0.2f},
    {"pinched torus", [] { sqSolidPinchedTorus(solidSize, solidInner, solidU, solidV); }, true, 1, 4},
};

TEST_F(SuperquadricGeometry, NamedSolidsDrawTheirRecordsTexturedAtOnce)
{
    for (const NamedSolid& solid : namedSolids) {
        SuperQuadric sq{};
        sq.nsFactor = solid.nsFactor;
        sq.ewFactor = solid.ewFactor;
        sq.uSegments = solidU;
        sq.vSegments = solidV;
        sq.sFinal = sq.tFinal = 1.0f;
        // Angles are written as literals instead of sqPi and sqHalfPi, so the expected stream does
        // not follow if those constants change.
        sq.vInit = -3.1415927f;
        sq.vFinal = 3.1415927f;
        if (solid.toroid) {
            // A toroid's scale is the mean of size and inner radius: (1.25 + 0.5) / 2 = 0.875.
            sq.xScale = sq.yScale = sq.zScale = (solidSize + solidInner) / 2.0f;
            sq.innerRadius = solidInner;
            sq.uInit = -3.1415927f;
            sq.uFinal = 3.1415927f;
        } else {
            sq.xScale = sq.yScale = sq.zScale = solidSize;
            sq.uInit = -1.5707964f;
            sq.uFinal = 1.5707964f;
        }
        glrec::reset();
        solid.draw();
        EXPECT_EQ(glrec::calls(), expectedStream(sq, solid.toroid ? toroidAt : ellipsoidAt, false, true))
            << solid.name;
    }
}

// Captures the report by lending std::cout another buffer. The old buffer must be put back before
// the local stream dies, or std::cout would be left pointing at a destroyed one.
std::string printed(const SuperQuadric& sq)
{
    std::ostringstream out;
    std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
    printSQ(sq);
    std::cout.rdbuf(saved);
    return out.str();
}

TEST_F(SuperquadricGeometry, ReportOfTheStartingRecord)
{
    // Streams print six significant digits by default, so 1.5707964 appears as 1.5708.
    EXPECT_EQ(printed(unitRecord()), "Scalers for x, y, z : 1 1 1\n"
                                     "Innner radius for toroids : 2\n"
                                     "NS/EW factors : 1 1\n"
                                     "Init/Final u/v values : -1.5708 1.5708 -3.14159 3.14159\n"
                                     "U segments : 8\n"
                                     "V segments : 8\n");
}

TEST_F(SuperquadricGeometry, ReportUsesDefaultStreamFormatting)
{
    SuperQuadric sq{};
    // The values are chosen to bring out both notations: 1234567 becomes 1.23457e+06 and 2.5e-7
    // becomes 2.5e-07, while 0.2 stays in fixed form.
    sq.xScale = 0.2f;
    sq.yScale = 1234567.0f;
    sq.zScale = 2.5e-7f;
    sq.innerRadius = -0.75f;
    sq.nsFactor = 10;
    sq.ewFactor = 0;
    sq.uSegments = 64;
    sq.vSegments = -3;
    sq.sFinal = 9;  // neither texture range nor list name is printed
    sq.displayList = 99;
    EXPECT_EQ(printed(sq), "Scalers for x, y, z : 0.2 1.23457e+06 2.5e-07\n"
                           "Innner radius for toroids : -0.75\n"
                           "NS/EW factors : 10 0\n"
                           "Init/Final u/v values : 0 0 0 0\n"
                           "U segments : 64\n"
                           "V segments : -3\n");
}

} // namespace
