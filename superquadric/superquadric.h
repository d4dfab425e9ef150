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

#include "grid_topology.h"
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

inline float sgnf(float x)
{
    if (x < 0.0f)
        return -1.0f;
    if (x > 0.0f)
        return 1.0f;
    return 0.0f;
}
inline float absf(float x) { return x < 0.0f ? -x : x; }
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

// Their grids (grid_topology.h): QuadGrid of uSegments x vSegments quads over
// rows of u and columns of v, the quads sent as the cells wind: clockwise seen
// from outside with increasing ranges and positive scales (each negative scale,
// for a toroid a negative inner radius or scale + inner radius, mirrors that).
// Ellipsoid: u is a latitude; the first and last rows are poles where their u
// is one (u = +-pi/2), and a u range from pole to pole that covers the surface
// several times keeps the rows of its first cover. Columns wrap where the v
// range is a whole number of turns in whole steps, with period vSegments over
// the turns. Closed when both hold with at least two rows and three columns a
// cover. Toroid: rows wrap likewise by the u range, columns by the v range;
// closed when both wrap with at least three steps a turn. None for a segment
// count of 0 or less. sqEllipsoidSolidTopology and sqToroidSolidTopology are
// those of the named solids.
GridTopology sqEllipsoidTopology(const SuperQuadric& sq);
GridTopology sqToroidTopology(const SuperQuadric& sq);
GridTopology sqEllipsoidSolidTopology(float size, int uSegments, int vSegments);
GridTopology sqToroidSolidTopology(float size, float innerRadius, int uSegments, int vSegments);

// Below 1 inside, 1 on the surface, above 1 outside.
float sqEllipsoidInsideOut(const SuperQuadric* sq, float x, float y, float z);
float sqToroidInsideOut(const SuperQuadric* sq, float x, float y, float z);

// The named solids, one row each: the function's name part (sqSolid##Name), the
// catalog's name, what it looks like, and its north-south and east-west exponents.
#define SQ_NAMED_SOLIDS(ELLIPSOID, TOROID)                                                   \
    ELLIPSOID(Sphere, "sq-sphere", "sphere", 1.0f, 1.0f)                                  \
    ELLIPSOID(Cylinder, "sq-cylinder", "cylinder", 0.0f, 1.0f)                            \
    ELLIPSOID(Star, "sq-star", "star", 4.0f, 4.0f)                                        \
    ELLIPSOID(DoublePyramid, "sq-double-pyramid", "double pyramid", 2.0f, 2.0f)           \
    ELLIPSOID(Pillow, "sq-pillow", "pillow", 1.0f, 0.0f)                                  \
    ELLIPSOID(RoundCube, "sq-round-cube", "cube with rounded edges", 0.2f, 0.2f)          \
    TOROID(Torus, "sq-torus", "torus", 1.0f, 1.0f)                                        \
    TOROID(PineappleSlice, "sq-pineapple-slice", "pineapple slice", 0.0f, 1.0f)           \
    TOROID(SquareTorus, "sq-square-torus", "square torus", 0.2f, 0.2f)                    \
    TOROID(PinchedTorus, "sq-pinched-torus", "pinched torus", 1.0f, 4.0f)

// Each named solid: textured, over the full ranges, with its exponents. The
// ellipsoids are sqSolidName(size, uSegments, vSegments), unit scales times
// size; the toroids sqSolidName(size, innerRadius, uSegments, vSegments), scales
// (size + innerRadius) / 2. With a sink, and into the current GL context.
#define SQ_DECLARE_ELLIPSOID(Name, id, what, nsFactor, ewFactor)                     \
    template <class Sink> void sqSolid##Name(Sink& sink, float size, int uSegments, int vSegments); \
    void sqSolid##Name(float size, int uSegments, int vSegments);
#define SQ_DECLARE_TOROID(Name, id, what, nsFactor, ewFactor)                                      \
    template <class Sink>                                                                          \
    void sqSolid##Name(Sink& sink, float size, float innerRadius, int uSegments, int vSegments);   \
    void sqSolid##Name(float size, float innerRadius, int uSegments, int vSegments);
SQ_NAMED_SOLIDS(SQ_DECLARE_ELLIPSOID, SQ_DECLARE_TOROID)
#undef SQ_DECLARE_ELLIPSOID
#undef SQ_DECLARE_TOROID

// The records the named solids draw: full ranges, texture 0 to 1 each way.
SuperQuadric namedEllipsoidQuadric(float size, int uSegments, int vSegments, float nsFactor, float ewFactor);
SuperQuadric namedToroidQuadric(float size, float innerRadius, int uSegments, int vSegments, float nsFactor,
                                float ewFactor);

// The named solids as data, in the table's order.
struct NamedSolid {
    const char* name;  // "sq-sphere", ...
    const char* what;  // "sphere", ...
    bool toroid;
    float nsFactor;
    float ewFactor;
};
#define SQ_ELLIPSOID_ROW(Name, id, what, nsFactor, ewFactor) NamedSolid{id, what, false, nsFactor, ewFactor},
#define SQ_TOROID_ROW(Name, id, what, nsFactor, ewFactor) NamedSolid{id, what, true, nsFactor, ewFactor},
inline constexpr NamedSolid namedSolids[] = {SQ_NAMED_SOLIDS(SQ_ELLIPSOID_ROW, SQ_TOROID_ROW)};
#undef SQ_ELLIPSOID_ROW
#undef SQ_TOROID_ROW

// Six lines on standard output: scales, inner radius, exponents, u/v ranges, segment counts.
void printSQ(SuperQuadric sq);

} // namespace prim

// The templates' definitions, for any sink.
#include "superquadric_impl.h"
