#include "superquadric.h"

#include "mesh_builder.h"
#include "sin_cos.h"
#include "vertex_sink.h"

#include <GL/gl.h>

#include <cmath>
#include <iostream>

float sgnf(float x)
{
    if (x < 0.0f)
        return -1.0f;
    if (x > 0.0f)
        return 1.0f;
    return 0.0f;
}

float absf(float x) { return x < 0.0f ? -x : x; }

namespace {

float signedPower(float f, float e) { return sgnf(f) * powf(absf(f), e); }

} // namespace

float sqC(float angle, float e) { return signedPower(float(std::cos(double(angle))), e); }

float sqS(float angle, float e) { return signedPower(float(std::sin(double(angle))), e); }

float sqCT(float angle, float e, float offset) { return offset + sqC(angle, e); }

namespace {

// The signed powers of one angle's cosine and sine that a point and its normal
// take: sqC(a, e), sqS(a, e), sqC(a, 2 - e) and sqS(a, 2 - e), from one sine and
// cosine taken in double precision and rounded to single.
struct AngleTerms {
    float c, s, c2, s2;
};

AngleTerms angleTerms(float angle, float e)
{
    const SinCos<double> a = sinCos(double(angle));
    const float cosA = float(a.cos);
    const float sinA = float(a.sin);
    const float e2 = 2.0f - e;
    return {signedPower(cosA, e), signedPower(sinA, e), signedPower(cosA, e2), signedPower(sinA, e2)};
}

struct Corner {
    float x, y, z, nx, ny, nz;
};

// u's terms with the north-south exponent, v's with the east-west one.
Corner ellipsoidCorner(float xScale, float yScale, float zScale, const AngleTerms& u,
                       const AngleTerms& v)
{
    return {(xScale * u.c) * v.c, (yScale * u.c) * v.s, zScale * u.s,
            (u.c2 * v.c2) / xScale, (u.c2 * v.s2) / yScale, u.s2 / zScale};
}

// u's terms with the east-west exponent, v's with the north-south one.
Corner toroidCorner(float xScale, float yScale, float zScale, float innerRadius,
                    const AngleTerms& u, const AngleTerms& v)
{
    const float a1 = 1.0f / (xScale + innerRadius);
    const float a2 = 1.0f / (yScale + innerRadius);
    const float a3 = 1.0f / (zScale + innerRadius);
    const float ring = innerRadius + u.c;  // sqCT(u, ewFactor, innerRadius)
    return {(a1 * ring) * v.c, (a2 * ring) * v.s, a3 * u.s,
            (u.c2 * v.c2) / a1, (u.c2 * v.s2) / a2, u.s2 / a3};
}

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
    store(toroidCorner(xScale, yScale, zScale, innerRadius, angleTerms(u, ewFactor),
                       angleTerms(v, nsFactor)),
          x, y, z, nx, ny, nz);
}

namespace {

// What sets one shape apart: the exponents of its u and v terms and how they
// make a corner.
struct Shape {
    float uExponent;
    float vExponent;
    Corner (*corner)(const SuperQuadric& sq, const AngleTerms& u, const AngleTerms& v);
};

Shape ellipsoidShape(const SuperQuadric& sq)
{
    return {sq.nsFactor, sq.ewFactor, [](const SuperQuadric& q, const AngleTerms& u, const AngleTerms& v) {
                return ellipsoidCorner(q.xScale, q.yScale, q.zScale, u, v);
            }};
}

Shape toroidShape(const SuperQuadric& sq)
{
    return {sq.ewFactor, sq.nsFactor, [](const SuperQuadric& q, const AngleTerms& u, const AngleTerms& v) {
                return toroidCorner(q.xScale, q.yScale, q.zScale, q.innerRadius, u, v);
            }};
}

template <class Sink>
void emitCorner(Sink& sink, const Corner& c, float s, float t, int textured)
{
    sink.normal(c.nx, c.ny, c.nz);
    if (textured)
        sink.texCoord(s, t);
    sink.vertex(c.x, c.y, c.z);
}

// The terms of U and U + du serve a whole row of quads, and each quad's V + dv
// terms serve the next quad's V (dv + V is the same sum).
template <class Sink>
void tessellate(Sink& sink, const SuperQuadric& sq, int textured, const Shape& shape)
{
    const float du = (sq.uFinal - sq.uInit) / float(sq.uSegments);
    const float dv = (sq.vFinal - sq.vInit) / float(sq.vSegments);
    const float ds = (sq.sFinal - sq.sInit) / float(sq.uSegments);
    const float dt = (sq.tFinal - sq.tInit) / float(sq.vSegments);
    float U = sq.uInit;
    float S = sq.sInit;
    sink.begin(GL_QUADS);
    for (int i = 0; i < sq.uSegments; i++) {
        const AngleTerms u0 = angleTerms(U, shape.uExponent);
        const AngleTerms u1 = angleTerms(U + du, shape.uExponent);
        float V = sq.vInit;
        float T = sq.tInit;
        AngleTerms v0 = angleTerms(V, shape.vExponent);
        for (int j = 0; j < sq.vSegments; j++) {
            const AngleTerms v1 = angleTerms(V + dv, shape.vExponent);
            emitCorner(sink, shape.corner(sq, u0, v0), S, T, textured);
            emitCorner(sink, shape.corner(sq, u1, v0), S + ds, T, textured);
            emitCorner(sink, shape.corner(sq, u1, v1), S + ds, T + dt, textured);
            emitCorner(sink, shape.corner(sq, u0, v1), S, T + dt, textured);
            V = dv + V;
            T = dt + T;
            v0 = v1;
        }
        U = du + U;
        S = ds + S;
    }
    sink.end();
}

// The GL forms: draw, or compile into sq.displayList when makeList is set.
template <class Tessellate>
void drawOrCompile(const SuperQuadric& sq, int makeList, Tessellate tessellateInto)
{
    if (makeList)
        glNewList(GLuint(sq.displayList), GL_COMPILE);
    GLSink gl;
    tessellateInto(gl);
    if (makeList)
        glEndList();
}

} // namespace

template <class Sink>
void sqSolidEllipsoid(Sink& sink, const SuperQuadric& sq, int textured)
{
    tessellate(sink, sq, textured, ellipsoidShape(sq));
}

template <class Sink>
void sqSolidToroid(Sink& sink, const SuperQuadric& sq, int textured)
{
    tessellate(sink, sq, textured, toroidShape(sq));
}

void sqSolidEllipsoid(const SuperQuadric* sq, int makeList, int textured)
{
    drawOrCompile(*sq, makeList, [&](GLSink& gl) { sqSolidEllipsoid(gl, *sq, textured); });
}

void sqSolidToroid(const SuperQuadric* sq, int makeList, int textured)
{
    drawOrCompile(*sq, makeList, [&](GLSink& gl) { sqSolidToroid(gl, *sq, textured); });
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
    return powf(xy, sq->ewFactor / sq->nsFactor) + ratioPower(z, sq->zScale, ns);
}

float sqToroidInsideOut(const SuperQuadric* sq, float x, float y, float z)
{
    const float ew = 2.0f / sq->ewFactor;
    const float ns = 2.0f / sq->nsFactor;
    const float r = powf(ratioPower(x, sq->xScale, ew) + ratioPower(y, sq->yScale, ew), sq->ewFactor / 2.0f);
    // Inside the hole r is below the inner radius: the distance from the tube's centre line counts.
    return powf(absf(r - sq->innerRadius), ns) + ratioPower(z, sq->zScale, ns);
}

namespace {

SuperQuadric namedSolid(float scale, float innerRadius, float uInit, float uFinal, int uSegments,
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

template <class Sink>
void namedEllipsoid(Sink& sink, float size, int uSegments, int vSegments, float nsFactor, float ewFactor)
{
    const SuperQuadric sq =
        namedSolid(size, 0.0f, -sqHalfPi, sqHalfPi, uSegments, vSegments, nsFactor, ewFactor);
    sqSolidEllipsoid(sink, sq, 1);
}

template <class Sink>
void namedToroid(Sink& sink, float size, float innerRadius, int uSegments, int vSegments, float nsFactor,
                 float ewFactor)
{
    const SuperQuadric sq = namedSolid((size + innerRadius) / 2.0f, innerRadius, -sqPi, sqPi,
                                       uSegments, vSegments, nsFactor, ewFactor);
    sqSolidToroid(sink, sq, 1);
}

} // namespace

// Each named solid: its template, the library's two instantiations and its GL form.
#define SQ_NAMED_ELLIPSOID(Name, nsFactor, ewFactor)                                        \
    template <class Sink>                                                                  \
    void sqSolid##Name(Sink& sink, float size, int uSegments, int vSegments)               \
    {                                                                                      \
        namedEllipsoid(sink, size, uSegments, vSegments, nsFactor, ewFactor);              \
    }                                                                                      \
    template void sqSolid##Name(GLSink&, float, int, int);                                 \
    template void sqSolid##Name(MeshBuilder&, float, int, int);                            \
    void sqSolid##Name(float size, int uSegments, int vSegments)                           \
    {                                                                                      \
        GLSink gl;                                                                         \
        sqSolid##Name(gl, size, uSegments, vSegments);                                     \
    }

#define SQ_NAMED_TOROID(Name, nsFactor, ewFactor)                                           \
    template <class Sink>                                                                  \
    void sqSolid##Name(Sink& sink, float size, float innerRadius, int uSegments,           \
                       int vSegments)                                                      \
    {                                                                                      \
        namedToroid(sink, size, innerRadius, uSegments, vSegments, nsFactor, ewFactor);    \
    }                                                                                      \
    template void sqSolid##Name(GLSink&, float, float, int, int);                          \
    template void sqSolid##Name(MeshBuilder&, float, float, int, int);                     \
    void sqSolid##Name(float size, float innerRadius, int uSegments, int vSegments)        \
    {                                                                                      \
        GLSink gl;                                                                         \
        sqSolid##Name(gl, size, innerRadius, uSegments, vSegments);                        \
    }

SQ_NAMED_ELLIPSOID(Sphere, 1.0f, 1.0f)
SQ_NAMED_ELLIPSOID(Cylinder, 0.0f, 1.0f)
SQ_NAMED_ELLIPSOID(Star, 4.0f, 4.0f)
SQ_NAMED_ELLIPSOID(DoublePyramid, 2.0f, 2.0f)
SQ_NAMED_ELLIPSOID(Pillow, 1.0f, 0.0f)
SQ_NAMED_ELLIPSOID(RoundCube, 0.2f, 0.2f)
SQ_NAMED_TOROID(Torus, 1.0f, 1.0f)
SQ_NAMED_TOROID(PineappleSlice, 0.0f, 1.0f)
SQ_NAMED_TOROID(SquareTorus, 0.2f, 0.2f)
SQ_NAMED_TOROID(PinchedTorus, 1.0f, 4.0f)

template void sqSolidEllipsoid(GLSink&, const SuperQuadric&, int);
template void sqSolidEllipsoid(MeshBuilder&, const SuperQuadric&, int);
template void sqSolidToroid(GLSink&, const SuperQuadric&, int);
template void sqSolidToroid(MeshBuilder&, const SuperQuadric&, int);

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
