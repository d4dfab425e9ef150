#pragma once
// The conic tessellator's templates. primitives.h includes them, so any sink
// works; the library's own instantiations for GLSink (conic.cpp) and MeshBuilder
// (mesh_instances.cpp) are declared extern at the end and used as they are.
#include "kept_values.h"
#include "primitives.h"
#include "sin_cos.h"
#include "turns.h"

namespace prim {

namespace detail {

// The unit frame of a conic axis: angles run from perp (0) towards q (a quarter turn).
struct ConicFrame {
    CVector3 perp;
    CVector3 q;
    CVector3 t;
};

inline ConicFrame conicFrame(CVector3 topCenter, CVector3 bottomCenter)
{
    CVector3 n = {topCenter.x - bottomCenter.x, topCenter.y - bottomCenter.y,
                  topCenter.z - bottomCenter.z};
    CVector3 perp = n;
    if (perp.x == 0.0f && perp.z == 0.0f)
        perp.x += 1.0;
    else
        perp.y += 1.0;
    CVector3 q = Cross(perp, n);
    perp = Cross(n, q);
    return {Normalize(perp), Normalize(q), Normalize(n)};
}

inline CVector3 radialDirection(const ConicFrame& f, double theta)
{
    const SinCos<double> a = sinCos(theta);
    CVector3 d;
    d.x = static_cast<float>(f.perp.x * a.cos + f.q.x * a.sin);
    d.y = static_cast<float>(f.perp.y * a.cos + f.q.y * a.sin);
    d.z = static_cast<float>(f.perp.z * a.cos + f.q.z * a.sin);
    return Normalize(d);
}

inline CVector3 rimPoint(CVector3 o, double r, CVector3 dir)
{
    return {static_cast<float>(o.x + r * dir.x), static_cast<float>(o.y + r * dir.y),
            static_cast<float>(o.z + r * dir.z)};
}

template <class Sink>
void normalVertex(Sink& sink, CVector3 normal, CVector3 vertex)
{
    sink.normal(normal.x, normal.y, normal.z);
    sink.vertex(vertex.x, vertex.y, vertex.z);
}

// A cap is sent where its flag is set and its radius is not exactly 0.
inline bool capSent(unsigned char closed, double radius) { return closed != 0 && radius != 0.0; }

// A zero-length axis: no frame to draw in.
inline bool sameEnds(CVector3 a, CVector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Which vertex of a cap's pass goes first. The bottom cap sends its centre first
// and the top cap its rim, so each winds counter-clockwise seen from outside.
enum class CapOrder { centreFirst, rimFirst };

// A flat cap: a quad strip whose centre vertices coincide, a fan of triangles.
// Pass i takes radial direction i + 1, one step on from the side's pass i.
template <class Sink, class Directions>
void cap(Sink& sink, long long passes, const Directions& direction, CVector3 centre, double r,
         CVector3 normal, CapOrder order)
{
    sink.begin(GL_QUAD_STRIP);
    for (long long i = 0; i <= passes; i++) {
        const CVector3 rim = rimPoint(centre, r, direction[i + 1]);
        normalVertex(sink, normal, order == CapOrder::centreFirst ? centre : rim);
        normalVertex(sink, normal, order == CapOrder::centreFirst ? rim : centre);
    }
    sink.end();
}

} // namespace detail

template <class Sink>
void conic(Sink& sink, CVector3 topCenter, CVector3 bottomCenter, double radiusTop, double radiusBottom,
           int m, unsigned char closedTop, unsigned char closedBottom)
{
    announceGrid(sink, [&] {
        return conicTopology(topCenter, bottomCenter, radiusTop, radiusBottom, m, closedTop, closedBottom);
    });
    const bool bottomCap = detail::capSent(closedBottom, radiusBottom);
    const bool topCap = detail::capSent(closedTop, radiusTop);

    // A zero segment count or a zero-length axis has no frame to draw in: the
    // batches go out empty, like those of a negative segment count.
    const bool degenerate = m == 0 || detail::sameEnds(topCenter, bottomCenter);
    const int passes = degenerate ? -1 : m;
    const double theta1 = degenerate ? 0.0 : twoPI / m;
    const detail::ConicFrame f = degenerate ? detail::ConicFrame{} : detail::conicFrame(topCenter, bottomCenter);
    const CVector3 down = {-f.t.x, -f.t.y, -f.t.z};

    // Pass k's radial direction serves the side at pass k and the caps at pass k - 1.
    const long long directions = passes < 0 ? 0 : passes + 2LL;
    const auto direction =
        keptValues(directions, [&](long long k) { return detail::radialDirection(f, k * theta1); });

    sink.begin(GL_QUAD_STRIP);
    for (long long i = 0; i <= passes; i++) {
        const CVector3 n = direction[i];
        detail::normalVertex(sink, n, detail::rimPoint(bottomCenter, radiusBottom, n));
        detail::normalVertex(sink, n, detail::rimPoint(topCenter, radiusTop, n));
    }
    sink.end();

    // The caps start one step on from the side, so cap pass i shares its rim
    // point with side pass i + 1.
    if (bottomCap)
        detail::cap(sink, passes, direction, bottomCenter, radiusBottom, down, detail::CapOrder::centreFirst);
    if (topCap)
        detail::cap(sink, passes, direction, topCenter, radiusTop, f.t, detail::CapOrder::rimFirst);
}

// The library's instantiations for one sink: PREFIX is empty to define them,
// `extern` to declare them.
#define PRIM_CONIC_INSTANCES(PREFIX, Sink) \
    PREFIX template void conic(Sink&, CVector3, CVector3, double, double, int, unsigned char, unsigned char);
PRIM_CONIC_INSTANCES(extern, GLSink)
PRIM_CONIC_INSTANCES(extern, MeshBuilder)

} // namespace prim
