#pragma once
// Every primitive of primitives.h as a record of its parameters, with the facts
// a caller needs before drawing it: how many vertices it sends, whether its
// surface is closed, and which way its front faces wind. A record's default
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

// The cone's side and each cap sent, 2 (segments + 1) vertices a strip; none
// for a zero-length axis or a segment count below 1. Closed when each end is
// either a point (radius 0) or capped, with at least three segments.
ShapeFacts facts(const ConeShape& s);
// 2 (|density| + 1)^2 vertices, or the centre alone below density 4 or at
// radius 0. Closed, covered twice.
ShapeFacts facts(const SphereShape& s);
// 2 |density| (|density| + 1) vertices, or the centre alone as for the sphere.
// Closed only over a full turn of longitude (to the double turn constant) from
// pole to pole; winding as primitives.h gives it for the ranges' directions.
ShapeFacts facts(const WedgeShape& s);
// 2 wraps segments + 2 vertices (only the closing pair for a count below 1).
// The tube is closed round both its turns, counter-clockwise seen from outside.
ShapeFacts facts(const BandShape& s);
ShapeFacts facts(const TorusShape& s);

} // namespace prim
