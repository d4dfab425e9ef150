#include "superquadric_impl.h"

#include <iostream>

namespace prim {

// The tessellators' helpers serve the evaluators too.
using namespace detail;

float sqC(float angle, float e) { return signedPower(float(std::cos(double(angle))), e); }

float sqS(float angle, float e) { return signedPower(float(std::sin(double(angle))), e); }

// The offset is added after the power: angle pi, exponent 1 and offset 2 give about 2 - 1 = 1.
float sqCT(float angle, float e, float offset) { return offset + sqC(angle, e); }

namespace {

void store(const Corner& c, float* x, float* y, float* z, float* nx, float* ny, float* nz)
{
    *x = c.x;
    *y = c.y;
    *z = c.z;
    *nx = c.nx;
    *ny = c.ny;
    *nz = c.nz;
}

} // namespace

void sqEllipsoid(float xScale, float yScale, float zScale, float u, float v, float nsFactor,
                 float ewFactor, float* x, float* y, float* z, float* nx, float* ny, float* nz)
{
    store(ellipsoidCorner(xScale, yScale, zScale, angleTerms(u, nsFactor), angleTerms(v, ewFactor)),
          x, y, z, nx, ny, nz);
}

void sqToroid(float xScale, float yScale, float zScale, float u, float v, float nsFactor,
              float ewFactor, float innerRadius, float* x, float* y, float* z, float* nx,
              float* ny, float* nz)
{
    // The exponents are paired the other way round from sqEllipsoid: here u takes ewFactor and v
    // takes nsFactor.
    store(toroidCorner(xScale, yScale, zScale, innerRadius, angleTerms(u, ewFactor),
                       angleTerms(v, nsFactor)),
          x, y, z, nx, ny, nz);
}

namespace {

// |coordinate / scale|^e: the magnitude keeps the functions real and symmetric
// for points with negative coordinates.
float ratioPower(float coordinate, float scale, float e) { return powf(absf(coordinate / scale), e); }

} // namespace

float sqEllipsoidInsideOut(const SuperQuadric* sq, float x, float y, float z)
{
    const float ew = 2.0f / sq->ewFactor;
    const float ns = 2.0f / sq->nsFactor;
    const float xy = ratioPower(x, sq->xScale, ew) + ratioPower(y, sq->yScale, ew);
    // Raising to ewFactor / nsFactor turns the 2 / ewFactor power of the x and y terms into the 2
    // / nsFactor power that z has, so the two can be added.
    return powf(xy, sq->ewFactor / sq->nsFactor) + ratioPower(z, sq->zScale, ns);
}

float sqToroidInsideOut(const SuperQuadric* sq, float x, float y, float z)
{
    const float ew = 2.0f / sq->ewFactor;
    const float ns = 2.0f / sq->nsFactor;
    // The power ewFactor / 2 undoes 2 / ewFactor, leaving r a distance in scaled units. With unit
    // scales, inner radius 2 and factors 1, (2, 0, 0) gives r = 2 and a result of 0; the origin
    // gives |0 - 2|^2 = 4.
    const float r = powf(ratioPower(x, sq->xScale, ew) + ratioPower(y, sq->yScale, ew), sq->ewFactor / 2.0f);
    // Inside the hole r is below the inner radius: the distance from the tube's centre line counts.
    return powf(absf(r - sq->innerRadius), ns) + ratioPower(z, sq->zScale, ns);
}

void printSQ(SuperQuadric sq)
{
    std::cout << "Scalers for x, y, z : " << sq.xScale << " " << sq.yScale << " " << sq.zScale
              << std::endl;
    std::cout << "Innner radius for toroids : " << sq.innerRadius << std::endl;
    std::cout << "NS/EW factors : " << sq.nsFactor << " " << sq.ewFactor << std::endl;
    std::cout << "Init/Final u/v values : " << sq.uInit << " " << sq.uFinal << " " << sq.vInit << " "
              << sq.vFinal << std::endl;
    std::cout << "U segments : " << sq.uSegments << std::endl;
    std::cout << "V segments : " << sq.vSegments << std::endl;
}

namespace {

SuperQuadric namedQuadric(float scale, float innerRadius, float uInit, float uFinal, int uSegments,
                          int vSegments, float nsFactor, float ewFactor)
{
    SuperQuadric sq{};
    sq.xScale = sq.yScale = sq.zScale = scale;
    sq.innerRadius = innerRadius;
    sq.nsFactor = nsFactor;
    sq.ewFactor = ewFactor;
    sq.uInit = uInit;
    sq.uFinal = uFinal;
    sq.vInit = -sqPi;
    sq.vFinal = sqPi;
    sq.uSegments = uSegments;
    sq.vSegments = vSegments;
    sq.sInit = sq.tInit = 0.0f;
    sq.sFinal = sq.tFinal = 1.0f;
    return sq;
}

GridTopology quadGrid(const SuperQuadric& sq)
{
    GridTopology g;
    if (sq.uSegments <= 0 || sq.vSegments <= 0)
        return g;  // an empty batch
    g.layout = GridLayout::QuadGrid;
    g.rowLines = sq.uSegments + 1LL;
    g.columnLines = sq.vSegments + 1LL;
    g.lastRow = sq.uSegments;
    // An exponent above 2 makes cusps, where two sides meet at no angle: the
    // rows beside one lie a step to that power apart, which the floats may not
    // hold.
    const double exponent = std::max(std::fabs(double(sq.nsFactor)), std::fabs(double(sq.ewFactor)));
    const double step = std::min(std::fabs(double(sq.uFinal) - sq.uInit) / sq.uSegments,
                                 std::fabs(double(sq.vFinal) - sq.vInit) / sq.vSegments);
    if (exponent > 2.0 && std::pow(step, exponent) < 1e-4)
        g.crossingCheck = CrossingCheck::Floats;
    return g;
}

double sign(double x) { return x > 0 ? 1.0 : x < 0 ? -1.0 : 0.0; }

} // namespace

SuperQuadric namedEllipsoidQuadric(float size, int uSegments, int vSegments, float nsFactor, float ewFactor)
{
    return namedQuadric(size, 0.0f, -sqHalfPi, sqHalfPi, uSegments, vSegments, nsFactor, ewFactor);
}

SuperQuadric namedToroidQuadric(float size, float innerRadius, int uSegments, int vSegments, float nsFactor,
                                float ewFactor)
{
    // Size 1 with inner radius 2 gives a scale of 1.5 on each axis.
    return namedQuadric((size + innerRadius) / 2.0f, innerRadius, -sqPi, sqPi, uSegments, vSegments, nsFactor,
                        ewFactor);
}

GridTopology sqEllipsoidTopology(const SuperQuadric& sq)
{
    GridTopology g = quadGrid(sq);
    // Rows of latitude u, columns of longitude v, as the sphere's; the
    // parametrisation faces inward where both rise, mirrored by each negative scale.
    const PoleCover poles = poleToPole(sq.uInit, sq.uFinal, sq.uSegments);
    const double uEnd = poles.rows > 0 ? sq.uInit + (double(sq.uFinal) - sq.uInit) / poles.covers : sq.uFinal;
    const double mirror = sign(sq.xScale) * sign(sq.yScale) * sign(sq.zScale);
    g.outward = -sign(double(sq.vFinal) - sq.vInit) * sign(std::sin(uEnd) - std::sin(double(sq.uInit))) * mirror > 0;
    if (g.layout == GridLayout::None)
        return g;
    const TurnCover turn = longitudeCover(sq.vInit, sq.vFinal, sq.vSegments);
    g.columnPeriod = turn.period;
    if (poles.rows > 0)
        g.lastRow = poles.rows;
    if (isPoleLatitude(sq.uInit))
        g.poleRows[0] = 0;
    if (poles.rows > 0 || isPoleLatitude(sq.uFinal))
        g.poleRows[1] = g.lastRow;
    g.closed = turn.period >= 3 && poles.rows >= 2;
    g.notClosed = turn.notClosed ? turn.notClosed : poles.notClosed ? poles.notClosed : fewTurnSteps(turn.period);
    return g;
}

// Whether a ring of few steps has two points one after another half a turn or
// more apart round the axis (exponent 0 puts the points of three steps on
// corners of a square, two of them across it): the tube between them passes
// through the axis. Four steps or more turn less than that a step. The
// column angles as the tessellator sums them.
bool ringStepsThroughTheAxis(const SuperQuadric& sq)
{
    if (sq.vSegments < 1 || sq.vSegments > 3)
        return false;
    const float inner = sq.innerRadius;
    const double turn = sign(double(sq.vFinal) - sq.vInit) * sign(sq.xScale + inner) * sign(sq.yScale + inner);
    const float dv = (sq.vFinal - sq.vInit) / float(sq.vSegments);
    float V = sq.vInit;
    detail::AngleTerms a = detail::angleTerms(V, sq.nsFactor);
    for (int j = 0; j < sq.vSegments; j++) {
        const detail::AngleTerms b = detail::angleTerms(V + dv, sq.nsFactor);
        if (turn * (double(a.c) * b.s - double(a.s) * b.c) <= 0.0)
            return true;
        V = dv + V;
        a = b;
    }
    return false;
}

GridTopology sqToroidTopology(const SuperQuadric& sq)
{
    GridTopology g = quadGrid(sq);
    // Rows round the tube (u), columns round the axis (v): inward where both
    // rise about a ring of positive radius, mirrored by each negative scale.
    const float inner = sq.innerRadius;
    const double mirror = sign(sq.xScale + inner) * sign(sq.yScale + inner) * sign(sq.zScale + inner);
    g.outward = -sign(double(sq.uFinal) - sq.uInit) * sign(double(sq.vFinal) - sq.vInit) * sign(inner) * mirror > 0;
    if (g.layout == GridLayout::None)
        return g;
    const TurnCover tube = longitudeCover(sq.uInit, sq.uFinal, sq.uSegments);
    const TurnCover ring = longitudeCover(sq.vInit, sq.vFinal, sq.vSegments);
    g.rowPeriod = tube.period;
    g.columnPeriod = ring.period;
    if (tube.period > 0)
        g.lastRow = tube.period;
    g.closed = tube.period >= 3 && ring.period >= 3 && inner != 0.0f;
    g.notClosed = tube.notClosed   ? tube.notClosed
                  : ring.notClosed ? ring.notClosed
                  : inner == 0.0f  ? noRing
                  : fewTurnSteps(tube.period) ? fewTurnSteps(tube.period)
                                              : fewTurnSteps(ring.period);
    // The tube's profile runs from inner - 1 to inner + 1 off the axis: below 1
    // it passes through the axis.
    g.crossesItself = inner != 0.0f && (std::fabs(inner) < 1.0f || ringStepsThroughTheAxis(sq));
    return g;
}

GridTopology sqEllipsoidSolidTopology(float size, int uSegments, int vSegments)
{
    // The exponents passed here do not matter, since the topology reads just the angle ranges and
    // segment counts.
    return sqEllipsoidTopology(namedEllipsoidQuadric(size, uSegments, vSegments, 1.0f, 1.0f));
}

GridTopology sqToroidSolidTopology(float size, float innerRadius, int uSegments, int vSegments)
{
    return sqToroidTopology(namedToroidQuadric(size, innerRadius, uSegments, vSegments, 1.0f, 1.0f));
}

} // namespace prim
