#pragma once

#include "3DMath.h"

// Tessellators of the primitive viewers. Each emits immediate-mode batches with a
// normal before every vertex, into the current GL context, outside glBegin/glEnd.

// Cone frustum from bottomCenter to topCenter with m segments and optional flat caps.
void conic(CVector3 topCenter, CVector3 bottomCenter, double radiusTop, double radiusBottom,
           int m, unsigned char closedTop, unsigned char closedBottom);

// Sphere of centre c and radius |r|, |n| quads a strip, in n + 1 latitude strips.
void sphere(CVector3 c, double r, int n);

// The part of a sphere between longitudes theta1..theta2 and latitudes phi1..phi2,
// in n strips of quads (method 0) or triangles (any other method).
void sphereWedge(CVector3 c, double r, int n, int method, double theta1, double theta2,
                 double phi1, double phi2);

// A band wound helically around a torus, as one quad strip.
void mobius(int wraps, int numPerWrap, float twistFrac, float minorRadius, float majorRadius);
void mobiusWrap(int i, int j, int wraps, int numPerWrap, float twistFrac, float minorRadius,
                float majorRadius);

// A torus as one quad strip.
void torus(int wraps, int numPerWrap, float minorRadius, float majorRadius);
void torusWrap(int i, int j, int wraps, int numPerWrap, float minorRadius, float majorRadius);
