#include "sphere_impl.h"

namespace prim {

PRIM_SPHERE_INSTANCES(, GLSink)

void sphere(CVector3 c, double r, int n)
{
    GLSink gl;
    sphere(gl, c, r, n);
}

void sphereWedge(CVector3 c, double r, int n, int method, double theta1, double theta2,
                 double phi1, double phi2)
{
    GLSink gl;
    sphereWedge(gl, c, r, n, method, theta1, theta2, phi1, phi2);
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
    g.closed = wraps && firstPole && lastPole && phi1 != phi2;
    return g;
}

} // namespace prim
