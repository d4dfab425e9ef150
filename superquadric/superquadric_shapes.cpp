/*
 * Fills both start-up records from one helper, differing only in u range, and gets each shape's
 * grid from its family's topology function, named solids being expanded to a SuperQuadric first.
 */
#include "superquadric_shapes.h"

namespace prim {

namespace {

SuperQuadric startup(float uHalfRange)
{
    SuperQuadric s{};
    s.xScale = s.yScale = s.zScale = 1.0f;
    s.innerRadius = 2.0f;
    s.nsFactor = s.ewFactor = 1.0f;
    // Over 8 segments, pi/2 gives u steps of pi/8, and pi gives pi/4.
    s.uInit = -uHalfRange;
    s.uFinal = uHalfRange;
    s.vInit = -sqPi;
    s.vFinal = sqPi;
    s.uSegments = s.vSegments = 8;
    s.sInit = s.tInit = 0.0f;
    s.sFinal = s.tFinal = 1.0f;
    return s;
}

} // namespace

SuperQuadric startupEllipsoid() { return startup(sqHalfPi); }
SuperQuadric startupToroid() { return startup(sqPi); }

GridTopology shapeGrid(const SuperellipsoidShape& s) { return sqEllipsoidTopology(s.sq); }
GridTopology shapeGrid(const SupertoroidShape& s) { return sqToroidTopology(s.sq); }
GridTopology shapeGrid(const NamedEllipsoidShape& s) { return sqEllipsoidTopology(quadric(s)); }
GridTopology shapeGrid(const NamedToroidShape& s) { return sqToroidTopology(quadric(s)); }

} // namespace prim
