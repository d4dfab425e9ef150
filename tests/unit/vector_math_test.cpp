/*
 * Checks Cross, Magnitude and Normalize both on easy integer vectors and on fractions that float
 * cannot hold exactly. The fractions pin down where rounding happens: sums and products are formed
 * in double, then narrowed to float once. The torus tests build their expected normals with
 * Normalize and compare bits, so its exact rounding matters there too. The tests share no state
 * and can run in any order.
 */
#include "3DMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace prim;

// Found by argument-dependent lookup, so it lives beside CVector3.
namespace prim {
static std::ostream& operator<<(std::ostream& os, CVector3 v)
{
    return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}
} // namespace prim

namespace {

// Comparing bytes tells 0 from -0, which == would treat as equal.
bool sameBits(CVector3 a, CVector3 b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(VectorMath, CrossIsRightHandedAndVanishesForParallelVectors)
{
    struct Case {
        CVector3 a, b, expected;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{2, 3, 4}, {2, 3, 4}, {0, 0, 0}},
        {{1, 2, 3}, {-2, -4, -6}, {0, 0, 0}},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
    };
    for (const Case& c : cases) {
        // The components are compared with == so that a zero of either sign passes for parallel
        // vectors. In the last case x is 2 * 6 - 3 * 5 = -3.
        const CVector3 r = Cross(c.a, c.b);
        EXPECT_EQ(r.x, c.expected.x) << c.a << " x " << c.b;
        EXPECT_EQ(r.y, c.expected.y) << c.a << " x " << c.b;
        EXPECT_EQ(r.z, c.expected.z) << c.a << " x " << c.b;
    }
}

TEST(VectorMath, CrossFormsEachComponentInDoubleAndRoundsOnce)
{
    // Values whose float products are inexact: rounding each product to float
    // first would give a different last bit.
    const CVector3 a = {0.1f, 0.7f, 1.3f};
    const CVector3 b = {2.9f, -0.3f, 0.11f};
    const CVector3 r = Cross(a, b);
    // A product of two floats fits a double exactly, so what rounds is the subtraction and the
    // final cast.
    const CVector3 expected = {float(double(a.y) * b.z - double(a.z) * b.y),
                               float(double(a.z) * b.x - double(a.x) * b.z),
                               float(double(a.x) * b.y - double(a.y) * b.x)};
    EXPECT_TRUE(sameBits(r, expected)) << r << " vs " << expected;
}

TEST(VectorMath, MagnitudeSumsSquaresInDoubleAndTakesAFloatRoot)
{
    EXPECT_EQ(Magnitude({3, 4, 0}), 5.0f);
    EXPECT_EQ(Magnitude({0, 0, 0}), 0.0f);
    EXPECT_EQ(Magnitude({0, -3, 4}), 5.0f);
    const CVector3 v = {0.3f, -1.7f, 2.2f};
    // The double sum is narrowed to float before the root. Taking the root in double and narrowing
    // afterwards could give another last bit.
    const float expected = sqrtf(float((double(v.x) * v.x + double(v.y) * v.y) + double(v.z) * v.z));
    EXPECT_EQ(Magnitude(v), expected);
}

TEST(VectorMath, NormalizeDividesEachComponentByTheFloatLength)
{
    EXPECT_TRUE(sameBits(Normalize({0, 0, 2}), CVector3{0, 0, 1}));
    const CVector3 n = Normalize({0, -3, 4});
    EXPECT_TRUE(sameBits(n, CVector3{0.0f, -3.0f / 5.0f, 4.0f / 5.0f})) << n;
    const CVector3 v = {0.3f, -1.7f, 2.2f};
    const float m = Magnitude(v);
    EXPECT_TRUE(sameBits(Normalize(v), CVector3{v.x / m, v.y / m, v.z / m}));
}

TEST(VectorMath, NormalizeOfTheZeroVectorReturnsItWithoutNaN)
{
    // The length is 0 here, and dividing by it would give NaN in each component.
    const CVector3 n = Normalize({0, 0, 0});
    EXPECT_TRUE(sameBits(n, CVector3{0, 0, 0})) << n;
}

} // namespace
