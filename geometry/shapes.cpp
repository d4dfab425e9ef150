/*
 * Hands each shape record's fields to the matching topology function and reads the vertex count,
 * closedness and winding off the grid that comes back, so nothing about the surface is worked out
 * here.
 */
#include "shapes.h"

namespace prim {

GridTopology shapeGrid(const ConeShape& s)
{
    return conicTopology(s.top, s.bottom, s.topRadius, s.bottomRadius, s.segments, s.topCap, s.bottomCap);
}

GridTopology shapeGrid(const SphereShape& s) { return sphereTopology(s.center, s.radius, s.density); }

GridTopology shapeGrid(const WedgeShape& s)
{
    return sphereWedgeTopology(s.center, s.radius, s.density, int(s.method), s.theta1, s.theta2, s.phi1, s.phi2);
}

GridTopology shapeGrid(const BandShape& s)
{
    return mobiusTopology(s.wraps, s.segments, s.twist, s.minorRadius, s.majorRadius);
}

GridTopology shapeGrid(const TorusShape& s) { return torusTopology(s.wraps, s.segments, s.minorRadius, s.majorRadius); }

ShapeFacts gridFacts(const GridTopology& g)
{
    // The cover count is tested first: a grid of several covers reports TwoCovers whatever way its
    // cells are sent.
    const Winding winding = g.covers > 1           ? Winding::TwoCovers
                            : sentCounterClockwise(g) ? Winding::CounterClockwise
                                                      : Winding::Clockwise;
    return {gridVertices(g), g.closed, winding};
}

} // namespace prim
