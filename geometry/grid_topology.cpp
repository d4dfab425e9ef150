/*
 * Turns a tessellator's arguments into a GridTopology, and answers questions about such a grid:
 * how many vertices it sends, which nodes are one point, and which node stands for a cell's
 * corner. The shape functions near the end fill in the layout, periods, poles, cover and
 * closedness, drawing on longitudeCover and poleToPole for the sphere wedge's ranges. The query
 * functions work from those fields alone, by integer arithmetic, so the meeting of a seam or pole
 * never depends on rounded positions. Nothing here keeps state between calls.
 */
#include "grid_topology.h"

#include "primitives.h"
#include "conic_impl.h"
#include "sphere_impl.h"

#include <cmath>

namespace prim {

namespace {

constexpr double angleTolerance = 1e-5;
constexpr double fullTurn = 6.283185307179586;
constexpr double halfTurn = fullTurn / 2;

// x modulo a positive period, into 0 .. period - 1.
long long wrapped(long long x, long long period)
{
    // The remainder takes the sign of x, so a negative one is lifted by a period: -1 with period 5
    // gives -1, then 4.
    const long long r = x % period;
    return r < 0 ? r + period : r;
}

long long sign(double x) { return x > 0 ? 1 : x < 0 ? -1 : 0; }

} // namespace

const char* fewTurnSteps(long long period)
{
    return period > 0 && period < 3 ? "a full turn in fewer than 3 steps: its faces lie on each other, with no inside"
                                    : nullptr;
}

const char* const noRing = "its ring has no radius: the tube passes through the axis all round, and "
                           "the surface has no inside";

bool isFullTurn(double range) { return std::fabs(std::fabs(range) - fullTurn) <= angleTolerance; }

// Near an odd multiple of pi/2 the cosine is about the angular distance from it, so the angle
// tolerance applies to it directly.
bool isPoleLatitude(double latitude) { return std::fabs(std::cos(latitude)) <= angleTolerance; }

TurnCover longitudeCover(double from, double to, long long steps)
{
    TurnCover t;
    const double range = std::fabs(to - from);
    const long long turns = std::llround(range / fullTurn);
    // The tolerance grows with the number of turns. Requiring at least one turn keeps an empty
    // range from counting as whole and keeps the modulo below from dividing by zero.
    const bool whole = turns >= 1 && std::fabs(range - double(turns) * fullTurn) <= angleTolerance * double(turns);
    // Two turns in 10 steps give a period of 5; in 9 steps the second turn would land between the
    // first one's columns, so no period is set.
    if (whole && steps % turns == 0)
        t.period = steps / turns;
    else if (whole)
        t.notClosed = "its range goes round several times in steps that are not whole turns";
    else if (range > fullTurn)
        t.notClosed = "its range goes round more than once but not in whole turns";
    return t;
}

PoleCover poleToPole(double from, double to, long long steps)
{
    PoleCover p;
    if (!isPoleLatitude(from) || !isPoleLatitude(to) || from == to)
        return p;
    const long long halves = std::llround(std::fabs(to - from) / halfTurn);
    // From -pi/2 to 3 pi/2 in 8 steps is 2 halves, hence 4 rows and 2 covers. Two ends near the
    // same pole round to 0 halves, which the first test stops before the modulo.
    if (halves >= 1 && steps % halves == 0) {
        p.rows = steps / halves;
        p.covers = int(halves);
    } else {
        p.notClosed = "its latitudes go from pole to pole several times in steps that are not whole covers";
    }
    return p;
}

std::uint64_t gridVertices(const GridTopology& g)
{
    // Counts of zero or less become 0 before the unsigned conversion, which would otherwise turn a
    // negative one into a huge count.
    const auto lines = [](long long n) { return n > 0 ? std::uint64_t(n) : 0; };
    switch (g.layout) {
    case GridLayout::RowStrips: return lines(g.strips) * 2 * lines(g.columnLines);
    case GridLayout::WrapStrip: return 2 * lines(g.rowLines - 1) * lines(g.columnLines) + 2;
    // With columnLines 10 (m = 8) the side sends 18 vertices and each cap sent another 18, so 54
    // with both caps.
    case GridLayout::Conic: return 2 * lines(g.columnLines - 1) * (1 + g.bottomCap + g.topCap);
    case GridLayout::QuadGrid: return 4 * lines(g.rowLines - 1) * lines(g.columnLines - 1);
    case GridLayout::Faces: return g.sentVertices;
    case GridLayout::None: break;
    }
    return g.loneVertices;
}

bool sentCounterClockwise(const GridTopology& g) { return g.upperFirst ? !g.outward : g.outward; }

long long cellColumns(const GridTopology& g) { return g.columnPeriod > 0 ? g.columnPeriod : g.columnLines - 1; }

long long pointNode(const GridTopology& g, long long row, long long column)
{
    if (g.layout == GridLayout::Faces)
        return g.faces && column >= 0 && std::size_t(column) < g.faces->points.size()
                   ? g.faces->points[std::size_t(column)]
                   : column;
    // Columns wrap before rows because the shift can push the row past its own period. With 3
    // rows, 4 columns and a shift of 1, node (2, 4) becomes (3, 0) and then (0, 0).
    if (g.columnPeriod > 0 && column >= g.columnPeriod) {
        const long long turns = column / g.columnPeriod;
        column -= turns * g.columnPeriod;
        row += turns * g.columnShift;
    }
    if (g.rowPeriod > 0)
        row = wrapped(row, g.rowPeriod);
    // This has to come before the pole test: at an apex the cap's rim first becomes the side's
    // rim, which is then the pole row that collapses to column 0.
    if (g.layout == GridLayout::Conic && (row == 1 || row == 4))
        row = row == 1 ? 2 : 3;  // a cap's rim is the side's
    for (long long pole : g.poleRows)
        if (row == pole)
            column = 0;
    return row * g.columnLines + column;
}

long long cornerNode(const GridTopology& g, long long row, long long column)
{
    // Compared with columnLines, not columnPeriod, so a seam column that was sent keeps its own
    // node, unlike in pointNode. Only a column beyond those sent steps back one period.
    if (column >= g.columnLines) {
        if (g.columnPeriod <= 0)
            return -1;
        column -= g.columnPeriod;
        row += g.columnShift;
    }
    if (row < 0 || row >= g.rowLines) {
        if (g.rowPeriod <= 0)
            return -1;
        // With rowLines 4 and a period of 3, row 3 exists and stays, while row 4, reached through
        // a column shift, becomes row 1.
        row = wrapped(row, g.rowPeriod);
    }
    return column < 0 || column >= g.columnLines ? -1 : row * g.columnLines + column;
}

// The primitives' grids (primitives.h), apart from their GL instantiations so
// that a mesh-only program links no GL for them.

GridTopology conicTopology(CVector3 topCenter, CVector3 bottomCenter, double radiusTop,
                           double radiusBottom, int m, unsigned char closedTop,
                           unsigned char closedBottom)
{
    GridTopology g;
    if (m <= 0 || detail::sameEnds(topCenter, bottomCenter))
        return g;  // empty batches
    g.layout = GridLayout::Conic;
    g.rowLines = 6;
    // The side uses columns 0 to m and the caps 1 to m + 1, so together they need m + 2; pointNode
    // folds columns m and m + 1 onto 0 and 1.
    g.columnLines = m + 2LL;
    g.columnPeriod = m;
    g.bottomCap = detail::capSent(closedBottom, radiusBottom);
    g.topCap = detail::capSent(closedTop, radiusTop);
    g.poleRows[0] = 0;
    g.poleRows[1] = 5;
    g.poleRows[2] = radiusBottom == 0.0 ? 2 : -1;  // an apex
    g.poleRows[3] = radiusTop == 0.0 ? 3 : -1;
    // Rows 1 and 3 of these cells lie between a cap's rim and the side's rim, which are the same
    // points, so they yield no faces.
    g.lastRow = 5;
    // An end is shut by a cap or by narrowing to an apex; with both radii zero there is only a
    // line, so the next test refuses it.
    const bool ends = (g.bottomCap || radiusBottom == 0.0) && (g.topCap || radiusTop == 0.0);
    g.closed = ends && m >= 3 && (radiusTop != 0.0 || radiusBottom != 0.0);
    return g;
}

namespace {

// The rows of a sphere or wedge of density n and radius r; None for the lone point.
GridTopology latitudeRows(double r, int n, long long strips, bool upperFirst)
{
    GridTopology g;
    g.upperFirst = upperFirst;
    n = detail::density(n);
    if (detail::lonePoint(r, n)) {
        g.loneVertices = 1;
        return g;
    }
    g.layout = GridLayout::RowStrips;
    g.strips = strips;
    g.rowLines = strips + 1;
    g.columnLines = n + 1LL;
    return g;
}

// A surface of latitude rows and longitude columns (the sphere's
// parametrisation: rows step the latitude, columns the longitude) faces
// outward where the longitude rises and the latitude's sine rises over the
// cover, or both fall.
bool latitudeOutward(double fromLongitude, double toLongitude, double fromLatitude, double toLatitude)
{
    return sign(toLongitude - fromLongitude) * sign(std::sin(toLatitude) - std::sin(fromLatitude)) > 0;
}

} // namespace

GridTopology sphereTopology(CVector3, double r, int n)
{
    GridTopology g = latitudeRows(r, n, detail::density(n) + 1LL, true);
    g.covers = 2;
    if (g.layout == GridLayout::None)
        return g;
    // Of the two covers the one kept is the latitudes pi/2 to 3 pi/2.
    const long long steps = detail::density(n);
    g.columnPeriod = steps;
    g.closed = true;
    // With 8 steps rows 2 and 6 fall exactly on the poles. With 10 the poles lie at 2.5 and 7.5,
    // so the cover runs from row 3 to row 7 and both ends are rings to be capped.
    if (steps % 4 == 0) {
        g.firstRow = steps / 4;
        g.lastRow = 3 * steps / 4;
        g.poleRows[0] = g.firstRow;
        g.poleRows[1] = g.lastRow;
    } else {
        g.firstRow = steps / 4 + 1;
        g.lastRow = 3 * steps / 4;
        g.capRows[0] = g.firstRow;
        g.capRows[1] = g.lastRow;
    }
    const double step = twoPI / double(steps);
    // For 8 steps the sine falls from 1 to -1 while the longitude rises, so outward is false;
    // upperFirst reverses the order sent, which makes the faces as sent counter-clockwise.
    g.outward = latitudeOutward(0.0, twoPI, double(g.firstRow) * step, double(g.lastRow) * step);
    return g;
}

GridTopology sphereWedgeTopology(CVector3, double r, int n, int, double theta1, double theta2,
                                 double phi1, double phi2)
{
    GridTopology g = latitudeRows(r, n, detail::density(n), false);
    const long long steps = detail::density(n);
    const PoleCover poles = poleToPole(phi1, phi2, steps);
    g.lastRow = poles.rows > 0 ? poles.rows : steps;
    // The side is judged on the first cover alone: over two covers the sine returns to its
    // starting value and would give no sign. Without a whole cover, covers is 0 and must not
    // divide.
    const double coverEnd = poles.rows > 0 ? phi1 + (phi2 - phi1) / poles.covers : phi2;
    g.outward = latitudeOutward(theta1, theta2, phi1, coverEnd);
    if (g.layout == GridLayout::None)
        return g;
    const TurnCover turn = longitudeCover(theta1, theta2, steps);
    g.columnPeriod = turn.period;
    if (isPoleLatitude(phi1))
        g.poleRows[0] = 0;
    if (poles.rows > 0 || isPoleLatitude(phi2))
        g.poleRows[1] = g.lastRow;
    // A single row from pole to pole would have only two distinct points per cell and so no faces,
    // hence at least 2 rows.
    g.closed = turn.period >= 3 && poles.rows >= 2;
    g.notClosed = turn.notClosed ? turn.notClosed : poles.notClosed ? poles.notClosed : fewTurnSteps(turn.period);
    return g;
}

GridTopology mobiusTopology(int wraps, int numPerWrap, float twistFrac, float minorRadius, float majorRadius)
{
    GridTopology g;
    g.outward = majorRadius >= 0.0f;
    if (wraps < 1 || numPerWrap < 1) {
        g.loneVertices = 2;  // the closing pair alone
        return g;
    }
    g.layout = GridLayout::WrapStrip;
    g.rowLines = wraps + 1LL;
    g.columnLines = numPerWrap;
    g.rowPeriod = wraps;
    g.columnPeriod = numPerWrap;
    // Round the tube the band's ring angle moves on by the twist: the seam
    // meets the pass as many rows on as the twist rounds to.
    g.columnShift = std::isfinite(twistFrac) && std::fabs(twistFrac) < 1e9f ? std::lround(twistFrac) : 0;
    // Tests the twist itself, not the rounded shift: a twist of 0.3 shifts by 0 rows yet still
    // skews the cells.
    g.skewedCells = twistFrac != 0.0f;
    if (g.skewedCells)
        g.crossingCheck = CrossingCheck::Facets;
    // A tube of no radius is a circle: no cells.
    g.lastRow = minorRadius != 0.0f ? wraps : 0;
    g.closed = wraps >= 3 && numPerWrap >= 3 && minorRadius != 0.0f && majorRadius != 0.0f;
    if (majorRadius == 0.0f)
        g.notClosed = noRing;
    // A spindle torus: the tube wider than the ring passes through the axis.
    g.crossesItself = majorRadius != 0.0f && std::fabs(minorRadius) > std::fabs(majorRadius);
    return g;
}

GridTopology torusTopology(int wraps, int numPerWrap, float minorRadius, float majorRadius)
{
    return mobiusTopology(wraps, numPerWrap, 0.0f, minorRadius, majorRadius);
}

} // namespace prim
