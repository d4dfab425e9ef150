/*
 * Checks the quad strips that conic sends for a tube or cone between two points, with optional end
 * caps. drawConic clears the recorder, draws once and returns the recorded batches in the order
 * side, bottom cap, top cap, and the tests index into that order. In the side strip, even vertices
 * lie on the bottom rim and odd ones on the top rim. Results are compared bit for bit through
 * same, or with a tolerance where the trigonometry cannot be exact. The recorder is shared state,
 * so it has to be reset before a draw whose output is inspected.
 */
#include "glrecorder.h"
#include "primitives.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace prim;

namespace {

using glrec::Batch;
using glrec::Vertex;

// Resets first so that the batches belong to this call alone, which lets one test draw several
// shapes. The top radius comes before the bottom one, like the points.
std::vector<Batch> drawConic(CVector3 top, CVector3 bottom, double rt, double rb, int m,
                             unsigned char closedTop, unsigned char closedBottom)
{
    glrec::reset();
    conic(top, bottom, rt, rb, m, closedTop, closedBottom);
    return glrec::batches();
}

// Compares bit patterns instead of values, so 0.0f and -0.0f count as different. Expected vectors
// must carry the right sign on their zeros.
bool same(const float* got, CVector3 v)
{
    return glrec::bits(got[0]) == glrec::bits(v.x) && glrec::bits(got[1]) == glrec::bits(v.y) &&
           glrec::bits(got[2]) == glrec::bits(v.z);
}

std::string str(const float* v)
{
    std::string s = "(";
    s += std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ")";
    return s;
}

CVector3 sub(const float* a, const float* b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(CVector3 a, const float* b) { return double(a.x) * b[0] + double(a.y) * b[1] + double(a.z) * b[2]; }

CVector3 crossd(CVector3 a, CVector3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

TEST(Conic, VerticalAxisFrameStartsAtPlusXAndTurnsTowardsPlusZ)
{
    const auto b = drawConic({0, 0.5f, 0}, {0, -0.5f, 0}, 0.3, 0.2, 8, 1, 1);
    ASSERT_EQ(b.size(), 3u);
    const Vertex* side = b[0].vertices.data();
    EXPECT_TRUE(same(side[0].normal, {1, 0, 0})) << str(side[0].normal);
    EXPECT_TRUE(same(side[0].pos, {0.2f, -0.5f, 0})) << str(side[0].pos);
    EXPECT_TRUE(same(side[1].normal, {1, 0, 0})) << str(side[1].normal);
    EXPECT_TRUE(same(side[1].pos, {0.3f, 0.5f, 0})) << str(side[1].pos);
    // An eighth of a turn on: between +x and +z.
    EXPECT_NEAR(side[2].normal[0], std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(side[2].normal[2], std::sqrt(0.5), 1e-6);
    EXPECT_EQ(side[2].normal[1], 0.0f);
    // The bottom normal is the axis direction (0, 1, 0) negated, which turns its zeros into -0.0f;
    // plain zeros would not match here.
    for (const Vertex& v : b[1].vertices)
        EXPECT_TRUE(same(v.normal, {-0.0f, -1, -0.0f})) << "bottom cap " << str(v.normal);
    for (const Vertex& v : b[2].vertices)
        EXPECT_TRUE(same(v.normal, {0, 1, 0})) << "top cap " << str(v.normal);
}

TEST(Conic, AxisAlongXRaisesTheAuxiliaryY)
{
    // perp = (0, 1, 0), q = (0, 0, -1), t = (1, 0, 0).
    const auto b = drawConic({2, 0, 0}, {0, 0, 0}, 1.0, 1.0, 4, 1, 1);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_TRUE(same(b[0].vertices[0].normal, {0, 1, 0})) << str(b[0].vertices[0].normal);
    EXPECT_TRUE(same(b[0].vertices[0].pos, {0, 1, 0}));
    EXPECT_TRUE(same(b[0].vertices[1].pos, {2, 1, 0}));
    // A quarter turn on, the radial direction is q.
    EXPECT_NEAR(b[0].vertices[2].normal[1], 0.0, 1e-7);
    // The angle is 6.2831853 / 4, slightly under a quarter turn. Its cosine is about 1.8e-9, hence
    // the tolerance on y above, while its sine rounds to exactly 1 as a float.
    EXPECT_EQ(b[0].vertices[2].normal[2], -1.0f);
    EXPECT_TRUE(same(b[1].vertices[0].normal, {-1, -0.0f, -0.0f})) << str(b[1].vertices[0].normal);
    EXPECT_TRUE(same(b[2].vertices[0].normal, {1, 0, 0}));
}

// The arithmetic of every rim point, written out independently for an oblique axis.
TEST(Conic, ObliqueAxisVerticesMatchTheFrameArithmeticBitForBit)
{
    const CVector3 top = {0.3f, 1.1f, -0.4f}, bottom = {-0.2f, 0.1f, 0.5f};
    const double rt = 0.25, rb = 0.6;
    const int m = 7;
    const auto b = drawConic(top, bottom, rt, rb, m, 1, 1);
    ASSERT_EQ(b.size(), 3u);

    const CVector3 n = {top.x - bottom.x, top.y - bottom.y, top.z - bottom.z};
    CVector3 perp = n;
    // Raising y by one gives a helper vector that is not parallel to this axis, so the cross
    // product below is not zero. It would be zero for an axis along y, so this recipe holds only
    // for other axes.
    perp.y = perp.y + 1.0f;
    CVector3 q = Cross(perp, n);
    // perp is built from q before q is normalised. Swapping the two steps gives the same direction
    // but may round differently, and the comparison allows no difference in the last bit.
    perp = Normalize(Cross(n, q));
    q = Normalize(q);
    // The short constant matters for the same reason: more digits of 2 pi would shift every angle
    // slightly.
    const double theta1 = 6.2831853 / m;
    for (int i = 0; i <= m; i++) {
        const double th = i * theta1;
        // The sums run in double and are rounded to float once per component, before Normalize.
        // Rounding the products earlier could change the result.
        const CVector3 d = Normalize({float(perp.x * cos(th) + q.x * sin(th)),
                                      float(perp.y * cos(th) + q.y * sin(th)),
                                      float(perp.z * cos(th) + q.z * sin(th))});
        const CVector3 pb = {float(bottom.x + rb * d.x), float(bottom.y + rb * d.y), float(bottom.z + rb * d.z)};
        const CVector3 pt = {float(top.x + rt * d.x), float(top.y + rt * d.y), float(top.z + rt * d.z)};
        // Pass i fills vertices 2i (bottom) and 2i + 1 (top). With m = 7 there are eight passes,
        // the last one returning to the start to close the ring.
        EXPECT_TRUE(same(b[0].vertices[2 * i].normal, d)) << "pass " << i;
        EXPECT_TRUE(same(b[0].vertices[2 * i].pos, pb)) << "pass " << i;
        EXPECT_TRUE(same(b[0].vertices[2 * i + 1].pos, pt)) << "pass " << i;
    }
}

TEST(Conic, StripsPassesAndCapsFollowTheFlagsAndRadii)
{
    struct Case {
        double rt, rb;
        unsigned char top, bottom;
        int batches;
    };
    const Case cases[] = {
        {0.3, 0.3, 0, 0, 1},    // side only
        {0.3, 0.3, 1, 1, 3},    // side, bottom, top
        {0.3, 0.3, 7, 0, 2},    // any non-zero flag counts
        {0.3, 0.3, 0, 255, 2},
        {0.0, 0.2, 1, 1, 2},    // a cone: no cap where the radius is 0
        {0.2, 0.0, 1, 1, 2},
        {-0.2, 0.3, 1, 0, 2},   // a negative radius still gets its cap
    };
    for (const Case& c : cases) {
        const auto b = drawConic({0, 1, 0}, {0, 0, 0}, c.rt, c.rb, 10, c.top, c.bottom);
        // The flags are cast to int because an unsigned char would be printed as a character.
        ASSERT_EQ(int(b.size()), c.batches) << c.rt << " " << c.rb << " " << int(c.top) << int(c.bottom);
        for (const Batch& s : b) {
            EXPECT_EQ(s.mode, GLenum(GL_QUAD_STRIP));
            // Ten segments take eleven passes of two vertices, for the side and for the caps
            // alike.
            EXPECT_EQ(s.vertices.size(), 22u);
            for (const Vertex& v : s.vertices)
                EXPECT_TRUE(v.hasNormal);
        }
    }
    // Which cap comes first: bottom, then top.
    const auto both = drawConic({0, 1, 0}, {0, 0, 0}, 0.3, 0.3, 10, 1, 1);
    EXPECT_EQ(both[1].vertices[0].normal[1], -1.0f);
    EXPECT_EQ(both[2].vertices[0].normal[1], 1.0f);
}

TEST(Conic, ConeTopVerticesCollapseOntoTheApex)
{
    const auto b = drawConic({0, 0.6f, 0}, {0, -0.6f, 0}, 0.0, 0.2, 100, 1, 1);
    ASSERT_EQ(b.size(), 2u);
    // Odd vertices belong to the top rim. With a top radius of 0 the direction is multiplied away
    // and each one is the top point itself.
    for (size_t k = 1; k < b[0].vertices.size(); k += 2)
        EXPECT_TRUE(same(b[0].vertices[k].pos, {0, 0.6f, 0})) << k;
}

TEST(Conic, OneSegmentGivesTwoCoincidentPasses)
{
    // A single segment spans the whole turn, so the passes sit at angle 0 and at 6.2831853. That
    // is just short of 2 pi, so the points agree only within a tolerance.
    const auto b = drawConic({0, 1, 0}, {0, 0, 0}, 1.0, 1.0, 1, 0, 0);
    ASSERT_EQ(b.size(), 1u);
    ASSERT_EQ(b[0].vertices.size(), 4u);
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(b[0].vertices[0].pos[k], b[0].vertices[2].pos[k], 1e-7);
        EXPECT_NEAR(b[0].vertices[1].pos[k], b[0].vertices[3].pos[k], 1e-7);
    }
}

TEST(Conic, NegativeZeroSegmentsAndAZeroAxisSendEmptyBatches)
{
    struct Case {
        CVector3 top, bottom;
        int m;
    };
    const Case cases[] = {
        {{0, 1, 0}, {0, 0, 0}, -3},
        {{0, 1, 0}, {0, 0, 0}, 0},
        {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, 20},
    };
    for (const Case& c : cases) {
        glrec::reset();
        conic(c.top, c.bottom, 0.3, 0.3, c.m, 1, 1);
        // Both caps are requested, so three begin and end pairs are still expected, with nothing
        // inside. Comparing the raw calls catches even a stray normal.
        const std::vector<glrec::Call> expected = {
            glrec::C("glBegin", {glrec::I(GL_QUAD_STRIP)}), glrec::C("glEnd"),
            glrec::C("glBegin", {glrec::I(GL_QUAD_STRIP)}), glrec::C("glEnd"),
            glrec::C("glBegin", {glrec::I(GL_QUAD_STRIP)}), glrec::C("glEnd"),
        };
        EXPECT_EQ(glrec::calls(), expected) << "m = " << c.m;
    }
}

TEST(Conic, EveryQuadIsCounterClockwiseSeenFromItsNormalSide)
{
    const CVector3 axes[][2] = {
        {{0, 0.5f, 0}, {0, -0.5f, 0}}, {{0, -0.5f, 0}, {0, 0.5f, 0}}, {{2, 0, 0}, {0, 0, 0}},
        {{0, 0, -1}, {0, 0, 1}},       {{0.3f, 1.1f, -0.4f}, {-0.2f, 0.1f, 0.5f}},
        {{-1, -1, -1}, {1, 1, 1}},
    };
    for (const auto& axis : axes) {
        for (const Batch& s : drawConic(axis[0], axis[1], 0.3, 0.5, 24, 1, 1)) {
            int checked = 0;
            for (size_t k = 0; k + 3 < s.vertices.size(); k += 2) {
                // Quad k of a strip: v0, v1, v3, v2.
                const Vertex &a = s.vertices[k], &b = s.vertices[k + 1], &d = s.vertices[k + 2],
                             &c = s.vertices[k + 3];
                // The quad is split along its diagonal a-c and the two cross products are added.
                // If one triangle is degenerate, as in a cap where the centre point is repeated,
                // the other still gives the facing.
                CVector3 f = crossd(sub(b.pos, a.pos), sub(c.pos, a.pos));
                const CVector3 g = crossd(sub(c.pos, a.pos), sub(d.pos, a.pos));
                f = {f.x + g.x, f.y + g.y, f.z + g.z};
                // A quad with almost no area has no usable direction, so it is left out of the
                // sign check.
                if (Magnitude(f) < 1e-6f)
                    continue;
                EXPECT_GT(dot(f, a.normal), 0.0) << "quad " << k / 2;
                checked++;
            }
            // Each strip has 24 quads here. This bound keeps the test from passing because nearly
            // all of them were skipped.
            EXPECT_GT(checked, 20);
        }
    }
}

TEST(Conic, CapsShareTheSidesRimPoints)
{
    const int m = 30;
    const auto b = drawConic({0.3f, 1.1f, -0.4f}, {-0.2f, 0.1f, 0.5f}, 0.25, 0.6, m, 1, 1);
    ASSERT_EQ(b.size(), 3u);
    const auto& side = b[0].vertices;
    const auto& bottom = b[1].vertices;
    const auto& top = b[2].vertices;
    for (int i = 0; i < m; i++) {
        // A cap starts one pass later than the side, so cap pass i uses the rim point of side pass
        // i + 1. The 12 bytes are the three floats of a position.
        EXPECT_EQ(std::memcmp(bottom[2 * i + 1].pos, side[2 * (i + 1)].pos, 12), 0) << i;
        EXPECT_EQ(std::memcmp(top[2 * i].pos, side[2 * (i + 1) + 1].pos, 12), 0) << i;
    }
    // The last cap pass lies a full turn beyond side pass 1. Its angle is (m + 1) steps instead of
    // one, so the points match only approximately.
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(bottom[2 * m + 1].pos[k], side[2].pos[k], 1e-6);
        EXPECT_NEAR(top[2 * m].pos[k], side[3].pos[k], 1e-6);
    }
    // The bottom cap sends centre then rim, the top cap rim then centre. The swap reverses the
    // winding so that each cap faces away from the tube.
    EXPECT_TRUE(same(bottom[0].pos, {-0.2f, 0.1f, 0.5f}));
    EXPECT_TRUE(same(top[1].pos, {0.3f, 1.1f, -0.4f}));
}

} // namespace
