/*
 * Makes the start-up records and derives a shape's facts from its angle ranges and segment counts,
 * without tessellating. Named shapes are first expanded into a full record, so one function serves
 * them all; ellipsoids and toroids differ there in the u range that counts as full.
 */
#include "superquadric_shapes.h"

#include <algorithm>

namespace prim {

namespace {

SuperQuadric startup(float uHalfRange)
{
    SuperQuadric s{};
    s.xScale = s.yScale = s.zScale = 1.0f;
    s.innerRadius = 2.0f;
    s.nsFactor = s.ewFactor = 1.0f;
    s.uInit = -uHalfRange;
    s.uFinal = uHalfRange;
    s.vInit = -sqPi;
    s.vFinal = sqPi;
    s.uSegments = s.vSegments = 8;
    s.sInit = s.tInit = 0.0f;
    s.sFinal = s.tFinal = 1.0f;
    return s;
}

// Clamping comes before the conversion: -1 converted directly would become 2^64 - 1 and wreck the
// vertex count.
std::uint64_t positive(int n) { return n > 0 ? std::uint64_t(n) : 0; }

// The ends may come in either order, so a decreasing range counts too.
bool spans(float a, float b, float from, float to) { return std::min(a, b) <= from && std::max(a, b) >= to; }

ShapeFacts quadricFacts(const SuperQuadric& sq, bool toroid)
{
    // 8 x 8 segments give 4 * 8 * 8 = 256; the product is formed in 64 bits.
    const std::uint64_t vertices = 4 * positive(sq.uSegments) * positive(sq.vSegments);
    const bool fullV = spans(sq.vInit, sq.vFinal, -sqPi, sqPi);
    const bool fullU = toroid ? spans(sq.uInit, sq.uFinal, -sqPi, sqPi) : spans(sq.uInit, sq.uFinal, -sqHalfPi, sqHalfPi);
    const bool turned = (sq.uFinal < sq.uInit) != (sq.vFinal < sq.vInit);
    return {vertices, vertices > 0 && fullU && fullV, turned ? Winding::CounterClockwise : Winding::Clockwise};
}

} // namespace

SuperQuadric startupEllipsoid() { return startup(sqHalfPi); }
SuperQuadric startupToroid() { return startup(sqPi); }

ShapeFacts facts(const SuperellipsoidShape& s) { return quadricFacts(s.sq, false); }
ShapeFacts facts(const SupertoroidShape& s) { return quadricFacts(s.sq, true); }
ShapeFacts facts(const NamedEllipsoidShape& s) { return quadricFacts(quadric(s), false); }
ShapeFacts facts(const NamedToroidShape& s) { return quadricFacts(quadric(s), true); }

} // namespace prim
