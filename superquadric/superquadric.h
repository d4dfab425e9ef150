#pragma once
// Superquadric ellipsoids and toroids: the parameter record, the point-and-normal
// evaluators, the inside-outside functions, the quad tessellators, a few named
// solids and the parameter report. The tessellators send their geometry to a
// vertex sink (vertex_sink.h), any sink type: their definitions are included at
// the end of this header, and for GLSink and MeshBuilder the library's own
// instantiations are used. The forms without a sink draw into the current GL
// context, outside glBegin/glEnd.
//
// Precision: single throughout, with powf, except the sines and cosines: the
// double sin and cos of the angle widened to double, rounded to single.

#include "mesh_builder.h"
#include "vertex_sink.h"

namespace prim {

struct SuperQuadric {
    float xScale;
    float yScale;
    float zScale;
    float innerRadius;  // toroids only
    float nsFactor;
    float ewFactor;
    float uInit;
    float uFinal;
    float vInit;
    float vFinal;
    int uSegments;
    int vSegments;
    float sInit;
    float tInit;
    float sFinal;
    float tFinal;
    int displayList;
};

// Single-precision pi and pi/2.
constexpr float sqPi = 3.1415927f;
constexpr float sqHalfPi = 1.5707964f;

float sgnf(float x);
float absf(float x);
// Signed powers of the cosine and sine: the sign of the function times |f(angle)|^e.
float sqC(float angle, float e);
float sqS(float angle, float e);
float sqCT(float angle, float e, float offset);

void sqEllipsoid(float xScale, float yScale, float zScale, float u, float v, float nsFactor,
                 float ewFactor, float* x, float* y, float* z, float* nx, float* ny, float* nz);
void sqToroid(float xScale, float yScale, float zScale, float u, float v, float nsFactor,
              float ewFactor, float innerRadius, float* x, float* y, float* z, float* nx,
              float* ny, float* nz);

// One GL_QUADS batch of uSegments rows by vSegments quads over the u and v
// ranges, a normal (and with `textured` a texture coordinate) before each vertex.
// makeList: compile it into sq->displayList instead of drawing.
// - Winding: with increasing ranges each quad winds clockwise seen from outside,
//   the opposite of GL's default front face; nothing here assumes culling.
// - A segment count of 0 or less (INT_MIN too): an empty batch.
// - Scales and the inner radius are used as given: a zero scale (for a toroid,
//   a scale equal to -innerRadius) makes the normals infinite. Exponents above 2
//   make the normals very large near the poles and the coordinate planes.
template <class Sink>
void sqSolidEllipsoid(Sink& sink, const SuperQuadric& sq, int textured);
template <class Sink>
void sqSolidToroid(Sink& sink, const SuperQuadric& sq, int textured);
void sqSolidEllipsoid(const SuperQuadric* sq, int makeList, int textured);
void sqSolidToroid(const SuperQuadric* sq, int makeList, int textured);

// Below 1 inside, 1 on the surface, above 1 outside.
float sqEllipsoidInsideOut(const SuperQuadric* sq, float x, float y, float z);
float sqToroidInsideOut(const SuperQuadric* sq, float x, float y, float z);

// Named solids: textured, over the full ranges, with these exponents.
template <class Sink> void sqSolidSphere(Sink& sink, float size, int uSegments, int vSegments);
template <class Sink> void sqSolidCylinder(Sink& sink, float size, int uSegments, int vSegments);
template <class Sink> void sqSolidStar(Sink& sink, float size, int uSegments, int vSegments);
template <class Sink> void sqSolidDoublePyramid(Sink& sink, float size, int uSegments, int vSegments);
template <class Sink> void sqSolidPillow(Sink& sink, float size, int uSegments, int vSegments);
template <class Sink> void sqSolidRoundCube(Sink& sink, float size, int uSegments, int vSegments);
template <class Sink>
void sqSolidTorus(Sink& sink, float size, float innerRadius, int uSegments, int vSegments);
template <class Sink>
void sqSolidPineappleSlice(Sink& sink, float size, float innerRadius, int uSegments, int vSegments);
template <class Sink>
void sqSolidSquareTorus(Sink& sink, float size, float innerRadius, int uSegments, int vSegments);
template <class Sink>
void sqSolidPinchedTorus(Sink& sink, float size, float innerRadius, int uSegments, int vSegments);

void sqSolidSphere(float size, int uSegments, int vSegments);
void sqSolidCylinder(float size, int uSegments, int vSegments);
void sqSolidStar(float size, int uSegments, int vSegments);
void sqSolidDoublePyramid(float size, int uSegments, int vSegments);
void sqSolidPillow(float size, int uSegments, int vSegments);
void sqSolidRoundCube(float size, int uSegments, int vSegments);
void sqSolidTorus(float size, float innerRadius, int uSegments, int vSegments);
void sqSolidPineappleSlice(float size, float innerRadius, int uSegments, int vSegments);
void sqSolidSquareTorus(float size, float innerRadius, int uSegments, int vSegments);
void sqSolidPinchedTorus(float size, float innerRadius, int uSegments, int vSegments);

// Six lines on standard output: scales, inner radius, exponents, u/v ranges, segment counts.
void printSQ(SuperQuadric sq);

} // namespace prim

// The templates' definitions, for any sink.
#include "superquadric_impl.h"
