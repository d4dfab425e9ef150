#include "shapes.h"

#include "turns.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace prim {

namespace {

// |n| as the tessellators take it: INT_MIN, whose size no int holds, as INT_MAX.
std::uint64_t magnitude(int n) { return n == INT_MIN ? std::uint64_t(INT_MAX) : std::uint64_t(std::abs(n)); }
std::uint64_t positive(int n) { return n > 0 ? std::uint64_t(n) : 0; }

// The sphere and the wedge draw the centre alone for too coarse a density or no radius.
bool drawsAPoint(double radius, std::uint64_t n) { return n < 4 || radius == 0.0; }

} // namespace

ShapeFacts facts(const ConeShape& s)
{
    const bool sameEnds = s.top.x == s.bottom.x && s.top.y == s.bottom.y && s.top.z == s.bottom.z;
    const std::uint64_t m = positive(s.segments);
    const bool topCap = s.topCap && s.topRadius != 0.0, bottomCap = s.bottomCap && s.bottomRadius != 0.0;
    const std::uint64_t vertices = sameEnds || m == 0 ? 0 : 2 * (m + 1) * (1 + topCap + bottomCap);
    const bool ends = (s.topRadius == 0.0 || topCap) && (s.bottomRadius == 0.0 || bottomCap);
    const bool solid = !sameEnds && m >= 3 && (s.topRadius != 0.0 || s.bottomRadius != 0.0);
    return {vertices, solid && ends, Winding::CounterClockwise};
}

ShapeFacts facts(const SphereShape& s)
{
    const std::uint64_t n = magnitude(s.density);
    if (drawsAPoint(s.radius, n))
        return {1, false, Winding::TwoCovers};
    return {2 * (n + 1) * (n + 1), true, Winding::TwoCovers};
}

ShapeFacts facts(const WedgeShape& s)
{
    const std::uint64_t n = magnitude(s.density);
    const bool ccw = (s.theta1 < s.theta2) == (s.phi1 < s.phi2);
    const Winding winding = ccw ? Winding::CounterClockwise : Winding::Clockwise;
    if (drawsAPoint(s.radius, n))
        return {1, false, winding};
    // A full turn of longitude as the viewers write it, and latitudes from pole to pole.
    const bool fullTurn = std::fabs(s.theta2 - s.theta1) >= twoPI;
    const double halfTurn = twoPI / 4;
    const bool poleToPole = std::fmin(s.phi1, s.phi2) <= -halfTurn && std::fmax(s.phi1, s.phi2) >= halfTurn;
    return {2 * n * (n + 1), fullTurn && poleToPole, winding};
}

namespace {

// The torus and the band share one strip: two vertices per wrap and step, and the closing pair.
ShapeFacts tubeFacts(int wraps, int segments, float minorRadius)
{
    const std::uint64_t vertices = 2 * positive(wraps) * positive(segments) + 2;
    return {vertices, wraps >= 3 && segments >= 3 && minorRadius != 0.0f, Winding::CounterClockwise};
}

} // namespace

ShapeFacts facts(const BandShape& s) { return tubeFacts(s.wraps, s.segments, s.minorRadius); }
ShapeFacts facts(const TorusShape& s) { return tubeFacts(s.wraps, s.segments, s.minorRadius); }

} // namespace prim
