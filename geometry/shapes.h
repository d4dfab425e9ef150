#pragma once
// Every primitive of primitives.h as a record of its parameters, with the facts
// a caller needs before drawing it: how many vertices it sends, whether its
// surface is closed, and which way its front faces wind. The facts are read off
// the shape's grid, never worked out again here. A record's default
// member values are the shape as one of the viewers draws it. `draw` sends the
// shape to any vertex sink with the very call the viewers make.

#include "3DMath.h"
#include "primitives.h"

#include <cstdint>

namespace prim {

// Which way a shape's front faces wind, seen from outside its surface.
enum class Winding {
    CounterClockwise,  // GL's default front face
    Clockwise,         // the opposite: cull front faces, or flip, to see the outside
    TwoCovers,         // the surface is sent twice, once each way (the sphere)
};

struct ShapeFacts {
    std::uint64_t vertices;  // sent to the sink, exactly; no overflow for any argument
    bool closed;             // the surface encloses a volume (seams and poles met in exact arithmetic)
    Winding winding;
};

// A cone frustum: conic(top, bottom, topRadius, bottomRadius, segments, topCap, bottomCap).
struct ConeShape {
    CVector3 top{0.0f, 0.6f, 0.0f};
    CVector3 bottom{0.0f, -0.6f, 0.0f};
    double topRadius = 0.0;
    double bottomRadius = 0.2;
    int segments = 100;
    bool topCap = true;
    bool bottomCap = true;
};

// A sphere of latitude strips: sphere(center, radius, density).
struct SphereShape {
    CVector3 center{0.0f, 0.0f, 0.0f};
    double radius = 1.0;
    int density = 100;
};

enum class WedgeMethod { Quads, Triangles };

// The part of a sphere between two longitudes and two latitudes:
// sphereWedge(center, radius, density, method, theta1, theta2, phi1, phi2).
struct WedgeShape {
    CVector3 center{0.0f, 0.0f, 0.0f};
    double radius = 1.0;
    int density = 50;
    WedgeMethod method = WedgeMethod::Quads;
    double theta1 = 2.0;
    double theta2 = 4.0;
    double phi1 = -1.570796325;
    double phi2 = 1.570796325;
};

// A band wound helically round a torus: mobius(wraps, segments, twist, minorRadius, majorRadius).
struct BandShape {
    int wraps = 5;
    int segments = 50;
    float twist = 0.9f;
    float minorRadius = 0.2f;
    float majorRadius = 0.8f;
};

// A torus: torus(wraps, segments, minorRadius, majorRadius).
struct TorusShape {
    int wraps = 50;
    int segments = 50;
    float minorRadius = 0.1f;
    float majorRadius = 1.8f;
};

template <class Sink>
void draw(Sink& sink, const ConeShape& s)
{
    conic(sink, s.top, s.bottom, s.topRadius, s.bottomRadius, s.segments, s.topCap, s.bottomCap);
}
template <class Sink>
void draw(Sink& sink, const SphereShape& s)
{
    sphere(sink, s.center, s.radius, s.density);
}
template <class Sink>
void draw(Sink& sink, const WedgeShape& s)
{
    sphereWedge(sink, s.center, s.radius, s.density, int(s.method), s.theta1, s.theta2, s.phi1, s.phi2);
}
template <class Sink>
void draw(Sink& sink, const BandShape& s)
{
    mobius(sink, s.wraps, s.segments, s.twist, s.minorRadius, s.majorRadius);
}
template <class Sink>
void draw(Sink& sink, const TorusShape& s)
{
    torus(sink, s.wraps, s.segments, s.minorRadius, s.majorRadius);
}

// The grid each shape's tessellator draws on (grid_topology.h): its one
// statement of the surface, from which its facts and its solid are read.
GridTopology shapeGrid(const ConeShape& s);
GridTopology shapeGrid(const SphereShape& s);
GridTopology shapeGrid(const WedgeShape& s);
GridTopology shapeGrid(const BandShape& s);
GridTopology shapeGrid(const TorusShape& s);

// The facts of a grid: the vertices its layout sends, whether one cover of it
// is closed, and which way the faces sent wind.
ShapeFacts gridFacts(const GridTopology& g);

template <class Shape>
ShapeFacts facts(const Shape& s)
{
    return gridFacts(shapeGrid(s));
}

} // namespace prim
