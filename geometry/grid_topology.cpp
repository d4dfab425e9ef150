/*
 * Derives, from a shape's arguments alone, the grid of rows and columns its vertices lie on,
 * without computing a vertex. Each function starts from a default GridTopology and returns it
 * untouched, layout None, when the arguments give no usable surface. The sphere and the wedge
 * share latitudeRows and then add their own periods, poles and closedness; the torus goes through
 * the band's function.
 */
#include "grid_topology.h"

#include "primitives.h"
#include "sphere_impl.h"

#include <cmath>

namespace prim {

namespace {

constexpr double angleTolerance = 1e-5;
constexpr double fullTurn = 6.283185307179586;

} // namespace

// The inner fabs lets a reversed range count too; two turns do not.
bool isFullTurn(double range) { return std::fabs(std::fabs(range) - fullTurn) <= angleTolerance; }

// Near a pole |cos| is about the angular distance to it, so the tolerance still acts as an angle.
// Every odd multiple of pi/2 passes, 3 pi/2 included.
bool isPoleLatitude(double latitude) { return std::fabs(std::cos(latitude)) <= angleTolerance; }


// The primitives' grids (primitives.h), apart from their GL instantiations so
// that a mesh-only program links no GL for them.

GridTopology conicTopology(CVector3 topCenter, CVector3 bottomCenter, double radiusTop,
                           double radiusBottom, int m, unsigned char closedTop,
                           unsigned char closedBottom)
{
    GridTopology g;
    const bool sameEnds = topCenter.x == bottomCenter.x && topCenter.y == bottomCenter.y &&
                          topCenter.z == bottomCenter.z;
    if (m <= 0 || sameEnds)
        return g;
    g.layout = GridLayout::Conic;
    g.rowLines = 4;
    g.columnLines = m + 2LL;
    // With m = 8 there are columns 0 to 9, and columns 8 and 9 are columns 0 and 1 again.
    g.columnPeriod = m;
    g.bottomCap = closedBottom != 0 && radiusBottom != 0.0;
    g.topCap = closedTop != 0 && radiusTop != 0.0;
    g.poleRows[0] = 0;
    g.poleRows[1] = 3;
    // A rim of radius 0 has already shrunk to its centre, so that end needs no cap.
    g.closed = (g.bottomCap || radiusBottom == 0.0) && (g.topCap || radiusTop == 0.0);
    return g;
}

namespace {

// The rows of a sphere or wedge of density n and radius r, or None for the lone point.
GridTopology latitudeRows(double r, int n, long long strips, bool upperFirst)
{
    GridTopology g;
    n = detail::density(n);
    if (n < 4 || r == 0.0)
        return g;
    g.layout = GridLayout::RowStrips;
    g.strips = strips;
    g.upperFirst = upperFirst;
    g.rowLines = strips + 1;
    // The long long literal keeps the sum from overflowing when n is INT_MAX.
    g.columnLines = n + 1LL;
    return g;
}

} // namespace

GridTopology sphereTopology(CVector3, double r, int n)
{
    GridTopology g = latitudeRows(r, n, detail::density(n) + 1LL, true);
    if (g.layout == GridLayout::None)
        return g;
    const long long steps = detail::density(n);
    g.columnPeriod = steps;
    g.covers = 2;
    g.closed = true;
    // For 8 steps rows 2 to 6 are kept and both end rows are poles. For 6 steps no row falls on a
    // pole: rows 2 to 4 remain, at 120 to 240 degrees, and poleRows stays -1.
    if (steps % 4 == 0) {
        g.keepFirstRow = steps / 4;
        g.keepLastRow = 3 * steps / 4;
        g.poleRows[0] = g.keepFirstRow;
        g.poleRows[1] = g.keepLastRow;
    } else {
        g.keepFirstRow = steps / 4 + 1;
        g.keepLastRow = 3 * steps / 4;
    }
    return g;
}

GridTopology sphereWedgeTopology(CVector3, double r, int n, int, double theta1, double theta2,
                                 double phi1, double phi2)
{
    GridTopology g = latitudeRows(r, n, detail::density(n), false);
    if (g.layout == GridLayout::None)
        return g;
    const bool wraps = isFullTurn(theta2 - theta1);
    if (wraps)
        g.columnPeriod = g.columnLines - 1;
    const bool firstPole = isPoleLatitude(phi1), lastPole = isPoleLatitude(phi2);
    if (firstPole)
        g.poleRows[0] = 0;
    if (lastPole)
        g.poleRows[1] = g.rowLines - 1;
    // Equal latitudes at one pole pass both pole tests yet span no surface.
    g.closed = wraps && firstPole && lastPole && phi1 != phi2;
    return g;
}

GridTopology mobiusTopology(int wraps, int numPerWrap, float, float, float)
{
    GridTopology g;
    if (wraps < 1 || numPerWrap < 1)
        return g;
    g.layout = GridLayout::WrapStrip;
    g.rowLines = wraps + 1LL;
    g.columnLines = numPerWrap;
    // Only rows get a period: after a pass's last column the strip runs on into column 0 of the
    // next row.
    g.rowPeriod = wraps;
    g.closed = true;
    return g;
}

GridTopology torusTopology(int wraps, int numPerWrap, float minorRadius, float majorRadius)
{
    return mobiusTopology(wraps, numPerWrap, 0.0f, minorRadius, majorRadius);
}

} // namespace prim
