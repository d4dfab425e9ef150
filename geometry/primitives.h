#pragma once

#include "3DMath.h"
#include "mesh_builder.h"
#include "vertex_sink.h"

// Tessellators of the primitive viewers. Each sends batches with a normal before
// every vertex to a vertex sink (vertex_sink.h): the forms without a sink send
// them to the current GL context as immediate mode, outside glBegin/glEnd; the
// templates are instantiated for GLSink and MeshBuilder.

// Cone frustum from bottomCenter to topCenter with m segments and optional flat caps.
template <class Sink>
void conic(Sink& sink, CVector3 topCenter, CVector3 bottomCenter, double radiusTop,
           double radiusBottom, int m, unsigned char closedTop, unsigned char closedBottom);
void conic(CVector3 topCenter, CVector3 bottomCenter, double radiusTop, double radiusBottom,
           int m, unsigned char closedTop, unsigned char closedBottom);

// Sphere of centre c and radius |r|, |n| quads a strip, in n + 1 latitude strips.
template <class Sink>
void sphere(Sink& sink, CVector3 c, double r, int n);
void sphere(CVector3 c, double r, int n);

// The part of a sphere between longitudes theta1..theta2 and latitudes phi1..phi2,
// in n strips of quads (method 0) or triangles (any other method).
template <class Sink>
void sphereWedge(Sink& sink, CVector3 c, double r, int n, int method, double theta1,
                 double theta2, double phi1, double phi2);
void sphereWedge(CVector3 c, double r, int n, int method, double theta1, double theta2,
                 double phi1, double phi2);

// A band wound helically around a torus, as one quad strip.
template <class Sink>
void mobius(Sink& sink, int wraps, int numPerWrap, float twistFrac, float minorRadius,
            float majorRadius);
void mobius(int wraps, int numPerWrap, float twistFrac, float minorRadius, float majorRadius);
template <class Sink>
void mobiusWrap(Sink& sink, int i, int j, int wraps, int numPerWrap, float twistFrac,
                float minorRadius, float majorRadius);
void mobiusWrap(int i, int j, int wraps, int numPerWrap, float twistFrac, float minorRadius,
                float majorRadius);

// A torus as one quad strip.
template <class Sink>
void torus(Sink& sink, int wraps, int numPerWrap, float minorRadius, float majorRadius);
void torus(int wraps, int numPerWrap, float minorRadius, float majorRadius);
template <class Sink>
void torusWrap(Sink& sink, int i, int j, int wraps, int numPerWrap, float minorRadius,
               float majorRadius);
void torusWrap(int i, int j, int wraps, int numPerWrap, float minorRadius, float majorRadius);
