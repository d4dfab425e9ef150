// The torus and Mobius band tessellators, checked on the recorded GL stream.
#include "glrecorder.h"
#include "primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace prim;

namespace {

using glrec::Vertex;

// The one batch that `draw` sends; fails the test unless it is a single quad strip.
std::vector<Vertex> stripOf(const std::function<void()>& draw)
{
    // The recorder is shared by all the helpers here, so the reset makes the batch count below
    // belong to this draw alone.
    glrec::reset();
    draw();
    const std::vector<glrec::Batch> b = glrec::batches();
    EXPECT_EQ(b.size(), 1u);
    // EXPECT_EQ records the failure but does not stop, and ASSERT_EQ cannot be used in a function
    // that returns a value. This return keeps b[0] from being read when nothing was sent.
    if (b.size() != 1)
        return {};
    EXPECT_EQ(b[0].mode, static_cast<GLenum>(GL_QUAD_STRIP));
    return b[0].vertices;
}

// The vertex that one Wrap call sends.
Vertex vertexOf(const std::function<void()>& wrap)
{
    glrec::reset();
    glBegin(GL_QUAD_STRIP);
    wrap();
    glEnd();
    const std::vector<glrec::Batch> b = glrec::batches();
    // The four calls are glBegin, the normal, the vertex and glEnd. If no vertex was recorded, the
    // at() calls below throw instead of reading past the end, and the test fails.
    EXPECT_EQ(glrec::calls().size(), 4u) << "a Wrap call sends one normal and one vertex";
    return b.at(0).vertices.at(0);
}

// Exact comparison with no tolerance, made on the results of glrec::bits instead of with ==. A
// vertex sent without a normal matches nothing, not even itself. The other members of Vertex take
// no part.
bool sameBits(const Vertex& a, const Vertex& b)
{
    for (int k = 0; k < 3; k++)
        if (glrec::bits(a.normal[k]) != glrec::bits(b.normal[k]) ||
            glrec::bits(a.pos[k]) != glrec::bits(b.pos[k]))
            return false;
    return a.hasNormal && b.hasNormal;
}

std::string show(const Vertex& v)
{
    char buf[160];
    // Nine significant digits are enough to tell any two floats apart, so a mismatch in the last
    // bit still shows in the message. A number takes at most 15 characters, so six of them and the
    // text around them fit the buffer.
    std::snprintf(buf, sizeof buf, "pos (%.9g, %.9g, %.9g) normal (%.9g, %.9g, %.9g)", v.pos[0],
                  v.pos[1], v.pos[2], v.normal[0], v.normal[1], v.normal[2]);
    return buf;
}

double distance(const float* a, const float* b)
{
    // Casting the left operand makes each subtraction run in double, so the small gaps measured
    // here are not blurred by another float rounding.
    return std::hypot(double(a[0]) - b[0], double(a[1]) - b[1], double(a[2]) - b[2]);
}

bool finite(const Vertex& v)
{
    for (int k = 0; k < 3; k++)
        if (!std::isfinite(v.pos[k]) || !std::isfinite(v.normal[k]))
            return false;
    return true;
}

// One strip configuration; a torus is a band with twistFrac 0 and `band` false.
struct Shape {
    // Selects the function pair that draw and at call. For a torus twistFrac is not passed on, but
    // byFormula still reads it, so it has to stay 0 there.
    bool band;
    int wraps;
    int numPerWrap;
    float twistFrac;
    float minorRadius;
    float majorRadius;

    void draw() const
    {
        if (band)
            mobius(wraps, numPerWrap, twistFrac, minorRadius, majorRadius);
        else
            torus(wraps, numPerWrap, minorRadius, majorRadius);
    }
    // Sends the single vertex at ring line i and tube step j, with the same parameters as draw. It
    // resets the recorder, so a strip has to be copied out first, as stripOf does, before it is
    // compared with these vertices.
    Vertex at(int i, int j) const
    {
        return vertexOf([&] {
            if (band)
                mobiusWrap(i, j, wraps, numPerWrap, twistFrac, minorRadius, majorRadius);
            else
                torusWrap(i, j, wraps, numPerWrap, minorRadius, majorRadius);
        });
    }
};

std::ostream& operator<<(std::ostream& os, const Shape& s)
{
    return os << (s.band ? "mobius(" : "torus(") << s.wraps << ", " << s.numPerWrap << ", "
              << (s.band ? std::to_string(s.twistFrac) + ", " : "") << s.minorRadius << ", "
              << s.majorRadius << ")";
}

// The strips of the two viewers' scenes.
const Shape bands[] = {
    {true, 5, 50, 0.9f, 0.2f, 0.8f},
    {true, 4, 50, 1.0f, 0.2f, 1.5f},
    {true, 3, 50, 0.8f, 0.2f, 0.8f},
    {true, 6, 50, 0.0f, 0.3f, 1.5f},
};
// The third torus has a minor radius above its major one, 0.55 against 0.2, so its tube crosses
// the axis. The winding tests treat it apart for that reason.
const Shape tori[] = {
    {false, 3, 50, 0.0f, 0.2f, 0.5f},
    {false, 4, 50, 0.0f, 0.3f, 0.7f},
    {false, 50, 50, 0.0f, 0.55f, 0.2f},
    {false, 50, 50, 0.0f, 0.1f, 1.8f},
};

TEST(TorusStrip, SendsOneQuadStripOfTwoVerticesPerCellPlusTheClosingPair)
{
    struct Case {
        Shape shape;
        size_t vertices;
    };
    // The counts are 2 * wraps * numPerWrap + 2. For the first band that is 2 * 5 * 50 + 2 = 502.
    const Case cases[] = {{bands[0], 502}, {bands[1], 402}, {bands[2], 302}, {bands[3], 602},
                          {tori[0], 302},  {tori[1], 402},  {tori[2], 5002}, {tori[3], 5002}};
    for (const Case& c : cases) {
        const std::vector<Vertex> v = stripOf([&] { c.shape.draw(); });
        EXPECT_EQ(v.size(), c.vertices) << c.shape;
        // Nothing but the batch: a normal before every vertex.
        const std::vector<glrec::Call>& calls = glrec::calls();
        // Two calls per vertex plus glBegin and glEnd: 502 vertices give 1006 calls. The reference
        // still shows this draw, since nothing has reset the recorder since stripOf.
        ASSERT_EQ(calls.size(), 2 * c.vertices + 2) << c.shape;
        // Index 0 is glBegin and the last index is glEnd, so between them the odd indices are
        // normals and the even ones vertices.
        for (size_t k = 1; k + 1 < calls.size(); k++)
            EXPECT_EQ(calls[k].name, k % 2 ? "glNormal3f" : "glVertex3f") << c.shape << " call " << k;
    }
}

TEST(TorusStrip, WalksPassesPairByPairAndClosesOnTheFirstPair)
{
    for (const Shape& s : {bands[0], bands[2], tori[0], tori[1]}) {
        const std::vector<Vertex> v = stripOf([&] { s.draw(); });
        ASSERT_EQ(v.size(), size_t(2 * s.wraps * s.numPerWrap + 2)) << s;
        for (int i = 0; i < s.wraps; i++) {
            for (int j = 0; j < s.numPerWrap; j++) {
                const size_t k = 2 * size_t(i * s.numPerWrap + j);
                ASSERT_TRUE(sameBits(v[k], s.at(i, j))) << s << " vertex (" << i << ", " << j << ")";
                ASSERT_TRUE(sameBits(v[k + 1], s.at(i + 1, j)))
                    << s << " vertex (" << i + 1 << ", " << j << ")";
            }
        }
        // The closing pair must repeat the first pair bit for bit, since a pair that is merely
        // close would leave a hairline gap in the surface.
        EXPECT_TRUE(sameBits(v[v.size() - 2], s.at(0, 0))) << s;
        EXPECT_TRUE(sameBits(v[v.size() - 1], s.at(1, 0))) << s;
    }
}

TEST(TorusStrip, LastPassTakesTheUnreducedLineIndex)
{
    // Line `wraps` is a full turn on from line 0: the same place, but rounded apart.
    for (const Shape& s : {bands[0], tori[0]}) {
        const std::vector<Vertex> v = stripOf([&] { s.draw(); });
        const Vertex last = v[v.size() - 3];  // (wraps, numPerWrap - 1)
        const Vertex wrapped = s.at(0, s.numPerWrap - 1);
        EXPECT_TRUE(sameBits(last, s.at(s.wraps, s.numPerWrap - 1))) << s;
        EXPECT_FALSE(sameBits(last, wrapped)) << s;
        EXPECT_LT(distance(last.pos, wrapped.pos), 1e-5) << s;
    }
}

// The vertex formulas written out step by step in single precision.
Vertex byFormula(int i, int j, int wraps, int numPerWrap, float twistFrac, float minorRadius,
                 float majorRadius)
{
    const float twopi = 6.2831855f;
    const float wrapFrac = float(j) / float(numPerWrap);
    const float phi = twopi * wrapFrac;
    // Each step is stored in a float, and the order matters: float arithmetic is not associative,
    // so regrouping these lines could change the last bit. With i = 1, j = 25 of 50, a twist of
    // 0.9 and 5 wraps, theta goes 0.45, 1.45, about 9.11 and then about 1.822.
    float theta = twistFrac * wrapFrac;
    theta = float(i) + theta;
    theta = theta * twopi;
    theta = theta / float(wraps);
    const float st = std::sin(theta), ct = std::cos(theta);
    const float sp = std::sin(phi), cp = std::cos(phi);
    // The vector has unit length already except for rounding, but dividing by its computed length
    // can still move the last bit, so the expected value has to go through Normalize too.
    const CVector3 n = Normalize({st * cp, sp, ct * cp});
    // Signed distance from the y axis. It runs from majorRadius + minorRadius at phi 0 to
    // majorRadius - minorRadius half a turn on, which is negative when the minor radius is the
    // larger: 0.2 - 0.55 = -0.35 for the third torus.
    const float rho = cp * minorRadius + majorRadius;
    Vertex v{};
    v.normal[0] = n.x;
    v.normal[1] = n.y;
    v.normal[2] = n.z;
    v.pos[0] = rho * st;
    v.pos[1] = sp * minorRadius;
    v.pos[2] = rho * ct;
    v.hasNormal = true;
    return v;
}

TEST(TorusWrap, VerticesFollowTheSinglePrecisionFormulasBitForBit)
{
    struct Case {
        Shape shape;
        int i, j;
    };
    // The picks include the line index equal to wraps, as in (5, 49) and (50, 25), a negative
    // twist, and tubes wider than their ring. Step 25 of 50 is the inner side of the tube, where
    // cos(phi) is about -1.
    const Case cases[] = {
        {bands[0], 3, 17}, {bands[0], 5, 49}, {bands[1], 2, 33}, {bands[2], 1, 7},
        {{true, 7, 13, -0.35f, 0.45f, 0.3f}, 4, 9},
        {tori[0], 2, 11},  {tori[2], 37, 29}, {tori[3], 50, 25},
    };
    for (const Case& c : cases) {
        const Shape& s = c.shape;
        const Vertex want =
            byFormula(c.i, c.j, s.wraps, s.numPerWrap, s.twistFrac, s.minorRadius, s.majorRadius);
        const Vertex got = s.at(c.i, c.j);
        EXPECT_TRUE(sameBits(got, want))
            << s << " (" << c.i << ", " << c.j << "): " << show(got) << " want " << show(want);
    }
}

TEST(TorusWrap, VertexZeroZeroIsOnTheOuterEquatorFacingPlusZ)
{
    const float twists[] = {0.0f, 0.5f, 0.9f, 1.0f, -2.0f};
    for (float twistFrac : twists) {
        const Vertex v = vertexOf([&] { mobiusWrap(0, 0, 5, 50, twistFrac, 0.2f, 0.8f); });
        // The initializers are the normal, a pair that sameBits ignores, the position, hasNormal
        // and a flag it also ignores. The radii are added in float, as the formula adds them.
        const Vertex want = {{0, 0, 1}, {0, 0}, {0, 0, 0.2f + 0.8f}, true, false};
        EXPECT_TRUE(sameBits(v, want)) << "twistFrac " << twistFrac << ": " << show(v);
    }
    const Vertex t = vertexOf([] { torusWrap(0, 0, 3, 50, 0.2f, 0.5f); });
    EXPECT_TRUE(sameBits(t, Vertex{{0, 0, 1}, {0, 0}, {0, 0, 0.2f + 0.5f}, true, false})) << show(t);
}

TEST(TorusWrap, QuarterTurnAroundTheTubeIsOnTopFacingPlusY)
{
    // Step 12 of 48 is a quarter turn. The float cosine there is tiny but not exactly 0, so the
    // checks below use a tolerance instead of comparing bits.
    const Vertex v = vertexOf([] { torusWrap(0, 12, 4, 48, 0.3f, 0.7f); });
    const float want[3] = {0.0f, 0.3f, 0.7f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    EXPECT_LT(distance(v.pos, want), 1e-6) << show(v);
    EXPECT_LT(distance(v.normal, up), 1e-6) << show(v);
}

TEST(TorusStrip, OneWrapPutsBothVerticesOfEveryPairOnOnePoint)
{
    for (const Shape& s : {Shape{true, 1, 20, 0.7f, 0.2f, 0.8f}, Shape{false, 1, 20, 0, 0.3f, 0.5f}}) {
        const std::vector<Vertex> v = stripOf([&] { s.draw(); });
        ASSERT_EQ(v.size(), 42u) << s;
        for (size_t k = 0; k < v.size(); k += 2)
            EXPECT_LT(distance(v[k].pos, v[k + 1].pos), 1e-6) << s << " pair " << k / 2;
    }
}

TEST(TorusStrip, CountsBelowOneSendOnlyTheFiniteClosingPair)
{
    // A count below one leaves no cells, so the closing pair is the whole strip. The zeros matter
    // most: an unguarded division would turn 0 / 0 into NaN, which the finite check below catches.
    const int counts[][2] = {{0, 50}, {-3, 50}, {5, 0}, {5, -2}, {0, 0}, {-1, -1}};
    for (const auto& c : counts) {
        for (const Shape& s : {Shape{true, c[0], c[1], 0.9f, 0.2f, 0.8f},
                               Shape{false, c[0], c[1], 0, 0.2f, 0.8f}}) {
            const std::vector<Vertex> v = stripOf([&] { s.draw(); });
            ASSERT_EQ(v.size(), 2u) << s;
            EXPECT_TRUE(finite(v[0]) && finite(v[1])) << s << ": " << show(v[0]) << ", " << show(v[1]);
            EXPECT_TRUE(sameBits(v[0], s.at(0, 0))) << s;
            EXPECT_TRUE(sameBits(v[1], s.at(1, 0))) << s;
        }
    }
}

TEST(TorusWrap, NegativeCountsKeepTheirFormulaValues)
{
    // Only a zero count is guarded; any other count divides as written.
    const Vertex band = vertexOf([] { mobiusWrap(1, 0, -3, -2, 0.9f, 0.2f, 0.8f); });
    EXPECT_TRUE(sameBits(band, byFormula(1, 0, -3, -2, 0.9f, 0.2f, 0.8f))) << show(band);
    const Vertex ring = vertexOf([] { torusWrap(1, 0, -3, 50, 0.2f, 0.8f); });
    EXPECT_TRUE(sameBits(ring, byFormula(1, 0, -3, 50, 0.0f, 0.2f, 0.8f))) << show(ring);
}

TEST(TorusWrap, ZeroCountsTakeTheirFractionAsZero)
{
    // No tube steps: wrapFrac is 0, as for step 0 of one tube step.
    for (int i : {0, 1, 3}) {
        EXPECT_TRUE(sameBits(vertexOf([&] { mobiusWrap(i, 0, 5, 0, 0.9f, 0.2f, 0.8f); }),
                             vertexOf([&] { mobiusWrap(i, 0, 5, 1, 0.9f, 0.2f, 0.8f); })))
            << "line " << i;
        // Step 7 of zero tube steps must match step 0 of one, so the step index has no effect once
        // the count is 0.
        EXPECT_TRUE(sameBits(vertexOf([&] { torusWrap(i, 7, 5, 0, 0.2f, 0.8f); }),
                             vertexOf([&] { torusWrap(i, 0, 5, 1, 0.2f, 0.8f); })))
            << "line " << i;
    }
    // No ring steps: every line lies at ring angle 0.
    for (int j : {0, 1, 13}) {
        EXPECT_TRUE(sameBits(vertexOf([&] { mobiusWrap(1, j, 0, 50, 0.9f, 0.2f, 0.8f); }),
                             vertexOf([&] { mobiusWrap(0, j, 1, 50, 0.0f, 0.2f, 0.8f); })))
            << "step " << j;
        EXPECT_TRUE(sameBits(vertexOf([&] { torusWrap(2, j, 0, 50, 0.2f, 0.8f); }),
                             vertexOf([&] { torusWrap(0, j, 1, 50, 0.2f, 0.8f); })))
            << "step " << j;
    }
    const Vertex both = vertexOf([] { mobiusWrap(4, 9, 0, 0, 0.9f, 0.2f, 0.8f); });
    EXPECT_TRUE(sameBits(both, Vertex{{0, 0, 1}, {0, 0}, {0, 0, 0.2f + 0.8f}, true, false}))
        << show(both);
}

TEST(TorusStrip, NormalsDoNotDependOnTheRadii)
{
    for (const Shape& s : {bands[0], bands[3], tori[0], tori[2]}) {
        Shape twice = s;
        twice.minorRadius *= 2;
        twice.majorRadius *= 2;
        const std::vector<Vertex> a = stripOf([&] { s.draw(); });
        const std::vector<Vertex> b = stripOf([&] { twice.draw(); });
        ASSERT_EQ(a.size(), b.size()) << s;
        for (size_t k = 0; k < a.size(); k++) {
            // The copy keeps the normal of the original strip, so one comparison checks both that
            // the normals are unchanged and that the positions have exactly doubled.
            Vertex doubled = a[k];
            for (float& c : doubled.pos)
                c *= 2;  // exact in binary floating point
            ASSERT_TRUE(sameBits(b[k], doubled)) << s << " vertex " << k << ": " << show(b[k]);
        }
    }
}

TEST(TorusStrip, UntwistedBandIsTheTorus)
{
    // With twistFrac 0 the ring angle is (i + 0) * twopi / wraps, exactly i * twopi / wraps.
    for (const Shape& t : tori) {
        // The same numbers go through mobius here and through torus below, so a change to the
        // arithmetic of just one of them shows up as a difference in bits.
        const Shape band = {true, t.wraps, t.numPerWrap, 0.0f, t.minorRadius, t.majorRadius};
        const std::vector<Vertex> a = stripOf([&] { band.draw(); });
        const std::vector<Vertex> b = stripOf([&] { t.draw(); });
        ASSERT_EQ(a.size(), b.size()) << t;
        for (size_t k = 0; k < a.size(); k++)
            ASSERT_TRUE(sameBits(a[k], b[k])) << t << " vertex " << k;
    }
}

TEST(TorusWrap, FullTwistClosesEachPassOnTheNextLine)
{
    const Shape full = bands[1];
    for (int i = 0; i < full.wraps; i++) {
        // Step numPerWrap is one past the last step of a pass. There wrapFrac is 1, so a full
        // twist gives the ring angle of line i + 1, while the tube angle is a full turn instead of
        // 0. The two ends meet except for rounding.
        const Vertex end = full.at(i, full.numPerWrap);
        const Vertex next = full.at(i + 1, 0);
        EXPECT_LT(distance(end.pos, next.pos), 1e-5) << "pass " << i;
        EXPECT_LT(distance(end.normal, next.normal), 1e-5) << "pass " << i;
    }
    // Short of a full twist the pass ends short of the next line.
    const Shape part = bands[0];
    // Arc between neighbouring lines on the outer equator: 2 * pi / 5 * (0.2 + 0.8), about 1.257.
    // A twist of 0.9 leaves a tenth of it open, about 0.126. The tolerance covers the gap being
    // measured as a straight chord.
    const double spacing = 2 * 3.14159265358979 / part.wraps * (part.minorRadius + part.majorRadius);
    const double gap = distance(part.at(0, part.numPerWrap).pos, part.at(1, 0).pos);
    EXPECT_NEAR(gap, 0.1 * spacing, 0.02 * spacing);
}

// Twice the area vector of polygon a, b, c, d (Newell): it points to the side
// from which the corners run counter-clockwise.
void areaVector(const Vertex* q[4], double out[3])
{
    // Summing over the edges also works for corners that do not lie in one plane, as in a twisted
    // band. For the unit square (0,0), (1,0), (1,1), (0,1) in the xy plane the z sum is 2, twice
    // the area, and points to +z.
    out[0] = out[1] = out[2] = 0;
    for (int k = 0; k < 4; k++) {
        const float* p = q[k]->pos;
        const float* n = q[(k + 1) % 4]->pos;
        out[0] += (double(p[1]) - n[1]) * (double(p[2]) + n[2]);
        out[1] += (double(p[2]) - n[2]) * (double(p[0]) + n[0]);
        out[2] += (double(p[0]) - n[0]) * (double(p[1]) + n[1]);
    }
}

// Sign of every quad's winding against its normals: +1 counter-clockwise seen from
// where they point, -1 clockwise, 0 no area. Quad k of the strip is vertices
// 2k, 2k + 1, 2k + 3, 2k + 2.
std::vector<int> windings(const std::vector<Vertex>& v)
{
    std::vector<int> out;
    // Neighbouring quads share a pair, so 502 vertices give 250 quads. The bound is written as a
    // sum because v.size() - 3 would wrap round to a huge unsigned number for an empty strip.
    for (size_t k = 0; 2 * k + 3 < v.size(); k++) {
        const Vertex* q[4] = {&v[2 * k], &v[2 * k + 1], &v[2 * k + 3], &v[2 * k + 2]};
        double a[3];
        areaVector(q, a);
        double facing = 0;
        // Adding the products with all four corner normals compares the face with their common
        // direction, so no single corner of a curved quad decides the sign.
        for (const Vertex* c : q)
            facing += a[0] * c->normal[0] + a[1] * c->normal[1] + a[2] * c->normal[2];
        out.push_back(std::hypot(a[0], a[1], a[2]) < 1e-9 ? 0 : facing > 0 ? 1 : -1);
    }
    return out;
}

TEST(TorusStrip, QuadsRunCounterClockwiseSeenFromOutside)
{
    // The third torus is left out because part of its tube lies across the axis, where the winding
    // turns over. In the others majorRadius exceeds minorRadius, so rho stays positive.
    for (const Shape& s : {bands[0], bands[1], bands[2], bands[3], tori[0], tori[1], tori[3]}) {
        const std::vector<int> w = windings(stripOf([&] { s.draw(); }));
        // One quad per cell: the last cell is completed by the closing pair.
        ASSERT_EQ(w.size(), size_t(s.wraps * s.numPerWrap)) << s;
        for (size_t k = 0; k < w.size(); k++)
            ASSERT_EQ(w[k], 1) << s << " quad " << k;
    }
}

TEST(TorusStrip, QuadsAcrossTheAxisOfASpindleTorusRunTheOtherWay)
{
    // rho = cos(phi) * minorRadius + majorRadius changes sign between tube steps.
    const Shape s = tori[2];
    const std::vector<int> w = windings(stripOf([&] { s.draw(); }));
    ASSERT_EQ(w.size(), size_t(s.wraps * s.numPerWrap));
    // For this torus the sign changes between steps 15 and 16, where rho goes from about 0.030 to
    // about -0.034. Past that point the position is on the far side of the axis while the normal
    // keeps its direction, so the winding reverses.
    auto rho = [&](int j) {
        return std::cos(2 * 3.14159265358979 * j / s.numPerWrap) * s.minorRadius + s.majorRadius;
    };
    int outside = 0, inside = 0;
    for (int i = 0; i < s.wraps; i++) {
        // The last cell of each pass is skipped, since its quad leads to step 0 of the next pass
        // and not to a step j + 1 of this one.
        for (int j = 0; j + 1 < s.numPerWrap; j++) {
            const int k = i * s.numPerWrap + j;
            if (rho(j) > 0 && rho(j + 1) > 0) {
                EXPECT_EQ(w[k], 1) << "quad (" << i << ", " << j << ")";
                outside++;
            } else if (rho(j) < 0 && rho(j + 1) < 0) {
                // A quad with one edge on each side of the axis matches neither branch and is not
                // judged, as its two halves face opposite ways.
                EXPECT_EQ(w[k], -1) << "quad (" << i << ", " << j << ")";
                inside++;
            }
        }
    }
    // Without these two checks the test would pass even if no quad had met either condition.
    EXPECT_GT(outside, 0);
    EXPECT_GT(inside, 0);
}

} // namespace
