#pragma once
// The superquadric shapes as records, with their facts (geometry/shapes.h says
// what facts are): a superellipsoid or supertoroid of any SuperQuadric, and the
// named solids of superquadric.h by size and segment counts.

#include "shapes.h"
#include "superquadric.h"

namespace prim {

// The superquadric program's start-up shapes: unit scales, exponents 1, 8 x 8
// segments, texture 0 to 1 each way; the ellipsoid from pole to pole, the toroid
// (inner radius 2) a full turn of its tube; both a full turn round the axis.
SuperQuadric startupEllipsoid();
SuperQuadric startupToroid();

struct SuperellipsoidShape {
    SuperQuadric sq = startupEllipsoid();
    bool textured = true;
};

struct SupertoroidShape {
    SuperQuadric sq = startupToroid();
    bool textured = true;
};

// A named solid: which one, and the arguments of its sqSolid function.
struct NamedEllipsoidShape {
    const NamedSolid* solid = &namedSolids[0];
    float size = 1.0f;
    int uSegments = 8;
    int vSegments = 8;
};

struct NamedToroidShape {
    const NamedSolid* solid = &namedSolids[6];
    float size = 1.0f;
    float innerRadius = 2.0f;
    int uSegments = 8;
    int vSegments = 8;
};

inline SuperQuadric quadric(const NamedEllipsoidShape& s)
{
    return namedEllipsoidQuadric(s.size, s.uSegments, s.vSegments, s.solid->nsFactor, s.solid->ewFactor);
}
inline SuperQuadric quadric(const NamedToroidShape& s)
{
    return namedToroidQuadric(s.size, s.innerRadius, s.uSegments, s.vSegments, s.solid->nsFactor,
                              s.solid->ewFactor);
}

template <class Sink>
void draw(Sink& sink, const SuperellipsoidShape& s)
{
    sqSolidEllipsoid(sink, s.sq, s.textured);
}
template <class Sink>
void draw(Sink& sink, const SupertoroidShape& s)
{
    sqSolidToroid(sink, s.sq, s.textured);
}
// The same calls the named solids' own functions make.
template <class Sink>
void draw(Sink& sink, const NamedEllipsoidShape& s)
{
    sqSolidEllipsoid(sink, quadric(s), 1);
}
template <class Sink>
void draw(Sink& sink, const NamedToroidShape& s)
{
    sqSolidToroid(sink, quadric(s), 1);
}

// Their grids, and so their facts (shapes.h): superquadric.h states them.
GridTopology shapeGrid(const SuperellipsoidShape& s);
GridTopology shapeGrid(const SupertoroidShape& s);
GridTopology shapeGrid(const NamedEllipsoidShape& s);
GridTopology shapeGrid(const NamedToroidShape& s);

} // namespace prim
