#pragma once
// The sphere tessellator's templates. primitives.h includes them, so any sink
// works; the library's own instantiations for GLSink (sphere.cpp) and MeshBuilder
// (mesh_instances.cpp) are declared extern at the end and used as they are.
#include "kept_values.h"
#include "primitives.h"
#include "sin_cos.h"
#include "turns.h"

#include <climits>

namespace prim {

namespace detail {

// The size of a density; the most negative int, whose size no int holds, counts
// as the largest one.
inline int density(int n)
{
    if (n == INT_MIN)
        return INT_MAX;
    return n < 0 ? -n : n;
}

// Too coarse a density (its size below 4) or no radius: the centre alone.
inline bool lonePoint(double r, int size) { return size < 4 || r == 0.0; }

// from, plus k of n equal steps towards to.
inline double step(double from, double to, long long k, int n)
{
    return from + k * (to - from) / n;
}

// The vertex at latitude a and longitude b: position from the direction as it
// comes out of the trigonometry, normal from the same direction evened out to
// unit length.
template <class Sink>
[[gnu::always_inline]] inline void sphereVertex(Sink& sink, CVector3 c, double r, SinCos<double> a, SinCos<double> b)
{
    if (skippedVertex(sink))
        return;
    CVector3 e;
    e.x = static_cast<float>(a.cos * b.cos);
    e.y = static_cast<float>(a.sin);
    e.z = static_cast<float>(a.cos * b.sin);
    const CVector3 p = {static_cast<float>(c.x + r * e.x), static_cast<float>(c.y + r * e.y),
                        static_cast<float>(c.z + r * e.z)};
    e = Normalize(e);
    sink.normal(e.x, e.y, e.z);
    sink.vertex(p.x, p.y, p.z);
}

// How a sphere or a wedge lays out its latitude strips. Strip j joins the rings
// at phi1 + j and j + 1 steps of (phi2 - phi1) / n, with n + 1 vertex pairs at
// the longitudes theta1 ... theta2.
struct StripLayout {
    GLenum mode;
    long long strips;
    bool upperFirst;  // the vertex on ring j + 1 comes first in each pair
    double theta1, theta2;
    double phi1, phi2;
};

template <class Sink>
void latitudeStrips(Sink& sink, CVector3 c, double r, int n, const StripLayout& s)
{
    // The longitudes are the same in every strip.
    const auto longitudes =
        keptValues(n + 1LL, [&](long long i) { return sinCos(step(s.theta1, s.theta2, i, n)); });
    for (long long j = 0; j < s.strips; j++) {
        if (skippedBatch(sink, 2 * (n + 1ULL)))
            continue;
        const SinCos<double> lower = sinCos(step(s.phi1, s.phi2, j, n));
        const SinCos<double> upper = sinCos(step(s.phi1, s.phi2, j + 1, n));
        const SinCos<double> first = s.upperFirst ? upper : lower;
        const SinCos<double> second = s.upperFirst ? lower : upper;
        sink.begin(s.mode);
        for (long long i = 0; i <= n; i++) {
            const SinCos<double> longitude = longitudes[i];
            sphereVertex(sink, c, r, first, longitude);
            sphereVertex(sink, c, r, second, longitude);
        }
        sink.end();
    }
}

// The strips of layoutFor(|n|), |n| steps a range, on a sphere of radius |r|.
// Too coarse a density or no radius gives the centre alone, as one point.
template <class Sink, class Layout>
void stripsOrPoint(Sink& sink, CVector3 c, double r, int n, Layout layoutFor)
{
    if (r < 0)
        r = -r;
    n = density(n);
    if (lonePoint(r, n)) {
        sink.begin(GL_POINTS);
        sink.vertex(c.x, c.y, c.z);
        sink.end();
        return;
    }
    latitudeStrips(sink, c, r, n, layoutFor(n));
}

} // namespace detail

template <class Sink>
void sphere(Sink& sink, CVector3 c, double r, int n)
{
    announceGrid(sink, [&] { return sphereTopology(c, r, n); });
    // The latitude sweeps a full turn and one step more, covering the sphere twice
    // with opposite windings; each cover's normals point outward.
    detail::stripsOrPoint(sink, c, r, n, [](int steps) {
        return detail::StripLayout{.mode = GL_QUAD_STRIP, .strips = steps + 1LL, .upperFirst = true,
                           .theta1 = 0.0, .theta2 = twoPI, .phi1 = 0.0, .phi2 = twoPI};
    });
}

template <class Sink>
void sphereWedge(Sink& sink, CVector3 c, double r, int n, int method, double theta1, double theta2,
                 double phi1, double phi2)
{
    announceGrid(sink, [&] { return sphereWedgeTopology(c, r, n, method, theta1, theta2, phi1, phi2); });
    detail::stripsOrPoint(sink, c, r, n, [=](int steps) {
        return detail::StripLayout{.mode = GLenum(method == 0 ? GL_QUAD_STRIP : GL_TRIANGLE_STRIP),
                           .strips = steps, .upperFirst = false, .theta1 = theta1, .theta2 = theta2,
                           .phi1 = phi1, .phi2 = phi2};
    });
}

// The library's instantiations for one sink: PREFIX is empty to define them,
// `extern` to declare them.
#define PRIM_SPHERE_INSTANCES(PREFIX, Sink)                                                      \
    PREFIX template void sphere(Sink&, CVector3, double, int);                                   \
    PREFIX template void sphereWedge(Sink&, CVector3, double, int, int, double, double, double, double);
PRIM_SPHERE_INSTANCES(extern, GLSink)
PRIM_SPHERE_INSTANCES(extern, MeshBuilder)

} // namespace prim
