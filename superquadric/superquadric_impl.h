#pragma once
// The superquadric tessellators' templates. superquadric.h includes them, so any
// sink works; the library's own instantiations for GLSink (superquadric.cpp) and
// MeshBuilder (superquadric_mesh.cpp) are declared extern at the end and used as
// they are.
#include "superquadric.h"

#include "mesh_builder.h"
#include "sin_cos.h"
#include "vertex_sink.h"

#include <cmath>

namespace prim {

namespace detail {

inline float signedPower(float f, float e) { return sgnf(f) * powf(absf(f), e); }


// The signed powers of one angle's cosine and sine that a point and its normal
// take: sqC(a, e), sqS(a, e), sqC(a, 2 - e) and sqS(a, 2 - e), from one sine and
// cosine taken in double precision and rounded to single.
struct AngleTerms {
    float c, s, c2, s2;
};

inline AngleTerms angleTerms(float angle, float e)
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
inline Corner ellipsoidCorner(float xScale, float yScale, float zScale, const AngleTerms& u,
                       const AngleTerms& v)
{
    return {(xScale * u.c) * v.c, (yScale * u.c) * v.s, zScale * u.s,
            (u.c2 * v.c2) / xScale, (u.c2 * v.s2) / yScale, u.s2 / zScale};
}

// u's terms with the east-west exponent, v's with the north-south one.
inline Corner toroidCorner(float xScale, float yScale, float zScale, float innerRadius,
                    const AngleTerms& u, const AngleTerms& v)
{
    const float a1 = 1.0f / (xScale + innerRadius);
    const float a2 = 1.0f / (yScale + innerRadius);
    const float a3 = 1.0f / (zScale + innerRadius);
    const float ring = innerRadius + u.c;  // sqCT(u, ewFactor, innerRadius)
    return {(a1 * ring) * v.c, (a2 * ring) * v.s, a3 * u.s,
            (u.c2 * v.c2) / a1, (u.c2 * v.s2) / a2, u.s2 / a3};
}

// What sets one shape apart: the exponents of its u and v terms and how they
// make a corner (a callable of the u and v terms, inlined in the loop).
template <class CornerOf>
struct Shape {
    float uExponent;
    float vExponent;
    CornerOf corner;
};

inline auto ellipsoidShape(const SuperQuadric& sq)
{
    const auto corner = [&sq](const AngleTerms& u, const AngleTerms& v) {
        return ellipsoidCorner(sq.xScale, sq.yScale, sq.zScale, u, v);
    };
    return Shape<decltype(corner)>{sq.nsFactor, sq.ewFactor, corner};
}

inline auto toroidShape(const SuperQuadric& sq)
{
    const auto corner = [&sq](const AngleTerms& u, const AngleTerms& v) {
        return toroidCorner(sq.xScale, sq.yScale, sq.zScale, sq.innerRadius, u, v);
    };
    return Shape<decltype(corner)>{sq.ewFactor, sq.nsFactor, corner};
}

template <class Sink>
[[gnu::always_inline]] inline void emitCorner(Sink& sink, const Corner& c, float s, float t, int textured)
{
    sink.normal(c.nx, c.ny, c.nz);
    if (textured)
        sink.texCoord(s, t);
    sink.vertex(c.x, c.y, c.z);
}

// The v terms of one row's columns, the same on every row: column 0 at vInit,
// column j + 1 at V + dv where V runs from vInit by V = dv + V, as the row's own
// loop sums it. The first ones are kept on the stack, as kept_values.h keeps
// its values; a column past them is worked out again where it is needed.
struct ColumnTerms {
    static const int capacity = 4096;
    int kept = 0;
    AngleTerms terms[capacity];

    ColumnTerms(const SuperQuadric& sq, float dv, float e)
    {
        const int columns = sq.vSegments < 0 ? 0 : sq.vSegments + 1;
        kept = columns < capacity ? columns : capacity;
        float V = sq.vInit;
        for (int j = 0; j < kept; j++) {
            terms[j] = angleTerms(j == 0 ? V : V + dv, e);
            if (j > 0)
                V = dv + V;
        }
    }
};

// The terms of U and U + du serve a whole row of quads, and each quad's V + dv
// terms serve the next quad's V (dv + V is the same sum).
template <class Sink, class CornerOf>
void tessellate(Sink& sink, const SuperQuadric& sq, int textured, const Shape<CornerOf>& shape)
{
    const float du = (sq.uFinal - sq.uInit) / float(sq.uSegments);
    const float dv = (sq.vFinal - sq.vInit) / float(sq.vSegments);
    const float ds = (sq.sFinal - sq.sInit) / float(sq.uSegments);
    const float dt = (sq.tFinal - sq.tInit) / float(sq.vSegments);
    const ColumnTerms columns(sq, dv, shape.vExponent);
    float U = sq.uInit;
    float S = sq.sInit;
    sink.begin(GL_QUADS);
    for (int i = 0; i < sq.uSegments; i++) {
        const AngleTerms u0 = angleTerms(U, shape.uExponent);
        const AngleTerms u1 = angleTerms(U + du, shape.uExponent);
        float V = sq.vInit;
        float T = sq.tInit;
        AngleTerms v0 = columns.kept > 0 ? columns.terms[0] : angleTerms(V, shape.vExponent);
        for (int j = 0; j < sq.vSegments; j++) {
            const AngleTerms v1 = j + 1 < columns.kept ? columns.terms[j + 1] : angleTerms(V + dv, shape.vExponent);
            emitCorner(sink, shape.corner(u0, v0), S, T, textured);
            emitCorner(sink, shape.corner(u1, v0), S + ds, T, textured);
            emitCorner(sink, shape.corner(u1, v1), S + ds, T + dt, textured);
            emitCorner(sink, shape.corner(u0, v1), S, T + dt, textured);
            V = dv + V;
            T = dt + T;
            v0 = v1;
        }
        U = du + U;
        S = ds + S;
    }
    sink.end();
}

} // namespace detail

template <class Sink>
void sqSolidEllipsoid(Sink& sink, const SuperQuadric& sq, int textured)
{
    announceGrid(sink, [&] { return sqEllipsoidTopology(sq); });
    detail::tessellate(sink, sq, textured, detail::ellipsoidShape(sq));
}

template <class Sink>
void sqSolidToroid(Sink& sink, const SuperQuadric& sq, int textured)
{
    announceGrid(sink, [&] { return sqToroidTopology(sq); });
    detail::tessellate(sink, sq, textured, detail::toroidShape(sq));
}

namespace detail {

template <class Sink>
void namedEllipsoid(Sink& sink, float size, int uSegments, int vSegments, float nsFactor, float ewFactor)
{
    sqSolidEllipsoid(sink, namedEllipsoidQuadric(size, uSegments, vSegments, nsFactor, ewFactor), 1);
}

template <class Sink>
void namedToroid(Sink& sink, float size, float innerRadius, int uSegments, int vSegments, float nsFactor,
                 float ewFactor)
{
    sqSolidToroid(sink, namedToroidQuadric(size, innerRadius, uSegments, vSegments, nsFactor, ewFactor), 1);
}

} // namespace detail

#define SQ_ELLIPSOID_TEMPLATE(Name, id, what, nsFactor, ewFactor)                                   \
    template <class Sink>                                                                  \
    void sqSolid##Name(Sink& sink, float size, int uSegments, int vSegments)               \
    {                                                                                      \
        detail::namedEllipsoid(sink, size, uSegments, vSegments, nsFactor, ewFactor);      \
    }
#define SQ_TOROID_TEMPLATE(Name, id, what, nsFactor, ewFactor)                                     \
    template <class Sink>                                                                  \
    void sqSolid##Name(Sink& sink, float size, float innerRadius, int uSegments,           \
                       int vSegments)                                                      \
    {                                                                                      \
        detail::namedToroid(sink, size, innerRadius, uSegments, vSegments, nsFactor, ewFactor); \
    }
SQ_NAMED_SOLIDS(SQ_ELLIPSOID_TEMPLATE, SQ_TOROID_TEMPLATE)

// The library's instantiations of every superquadric tessellator for the sink
// SQ_SINK: SQ_PREFIX is empty to define them, `extern` to declare them.
#define SQ_ELLIPSOID_INSTANCE(Name, id, what, nsFactor, ewFactor) \
    SQ_PREFIX template void sqSolid##Name(SQ_SINK&, float, int, int);
#define SQ_TOROID_INSTANCE(Name, id, what, nsFactor, ewFactor) \
    SQ_PREFIX template void sqSolid##Name(SQ_SINK&, float, float, int, int);
#define SQ_INSTANCES()                                                          \
    SQ_PREFIX template void sqSolidEllipsoid(SQ_SINK&, const SuperQuadric&, int); \
    SQ_PREFIX template void sqSolidToroid(SQ_SINK&, const SuperQuadric&, int);    \
    SQ_NAMED_SOLIDS(SQ_ELLIPSOID_INSTANCE, SQ_TOROID_INSTANCE)

#define SQ_PREFIX extern
#define SQ_SINK GLSink
SQ_INSTANCES()
#undef SQ_SINK
#define SQ_SINK MeshBuilder
SQ_INSTANCES()
#undef SQ_SINK
#undef SQ_PREFIX

} // namespace prim
